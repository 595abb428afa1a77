// The handlers of the sound commands.

#include "game/rt560e/flows/script/sound/sound_commands.h"

#include "core/byte_order.h"
#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/field/unit/battle_action.h"
#include "game/rt560e/field/unit/chara_unit.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/facility_work.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_random.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/rules/game/music_list.h"
#include "game/rt560e/rules/gamefuncs/class_rules.h"
#include "game/rt560e/rules/randommap/pirate_crews.h"
#include "game/rt560e/rules/randommap/random_floor.h"
#include "game/rt560e/rules/randommap/survival_mode.h"
#include "game/rt560e/flows/script/script_actors.h"
#include "game/rt560e/rules/script/script_roster.h"
#include "game/rt560e/flows/script/script_selector.h"
#include "game/rt560e/flows/script/script_services.h"
#include "game/rt560e/flows/script/script_work.h"
#include "game/rt560e/field/traceobj/chranmobj.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/sound_front_end.h"
#include "game/wrap/tisk/common/tov_random.h"

int32_t gGetSavedCrewBgm() { return gGetSelectedCrew()->mBgm; }
int32_t gGetWorkingCrewBgm() { return g_FloorPirateCrewA.mBgm; }
int32_t gGetWorkingCrewShipId() { return g_FloorPirateCrewA.mKind; }

// Turns a music slot into a track number. While flag 3701 is unset, slot 2 skips the music list
// and gives 103 or 1, depending on flag 399. A slot holding the random marker gets a new pick on
// each call, so two calls can give different tracks.
int32_t gResolveBgmSetting(int32_t slot) {
    constexpr int32_t kBaseSlot = 2;
    if (slot == kBaseSlot && gCheckGameFlag(3701) == 0) return gCheckGameFlag(399) != 0 ? 103 : 1;
    const int32_t bgm = static_cast<int32_t>(gGetMusicSlot(slot));
    return bgm != kMusicRandomBgm ? bgm : gPickRandomMusic();
}

namespace Script {
namespace SoundHandlers {

namespace {

constexpr int32_t kVoiceKinds = 12;

int32_t AtLeastOne(int32_t volume) { return volume == 0 ? 1 : volume; }

// A frequency from a percentage in tenths over a base rate, truncated.
int32_t PitchedRate(short tenths, int32_t base) {
    // 1000 tenths are 100.0 percent and give the base itself, and 1500 over 22050 give 33075. The
    // fraction is cut off: 333 over 22050 is 7342.65 and becomes 7342.
    return static_cast<int32_t>(static_cast<double>(tenths) / 10.0 / 100.0 * base);
}

// A character's voice: the voice base of its class row and its variation.
struct stcVoice {
    int32_t base;
    int32_t variation;
};

// False for a class id of 0 or one without a char.dat row.
bool VoiceOf(const stcCharaRecord* record, stcVoice* out) {
    if (record == nullptr || record->classId == 0) return false;
    const uint8_t* row = gFindClassRow(record->classId);
    if (row == nullptr) return false;
    // Filled in only after both checks, so a failed call leaves the caller's voice as it was.
    out->base = Zant::Core::ReadU16(row + kCharDatModelNumber);
    out->variation = record->variant;
    return true;
}

// The linked character (link 0) or the partner (link 1), as roster records.
const stcCharaRecord* LinkedRecord(const stcCharaRecord* record, int32_t link) {
    return record != nullptr ? gGetRosterCharacter(record->linkPartner[link], 0) : nullptr;
}

// Replaces the voice by the linked character's or the partner's. Without
// that character's record the voice stays; a record whose class is 0 or has
// no char.dat row has no voice to give, and nothing is played (false).
bool TakeLinkedVoice(const stcCharaRecord* record, int32_t link, stcVoice* voice) {
    const stcCharaRecord* linked = LinkedRecord(record, link);
    if (linked == nullptr) return true;
    return VoiceOf(linked, voice);
}

// Sends a voice to the player for its kind. The caller's slot matters for kind 8 alone; the other
// kinds get a fixed -1 in its place.
void PlayKind(int32_t kind, const stcVoice& voice, int32_t volume, int32_t slot) {
    switch (kind) {
        case 0: gPlayVoiceKind0(voice.base, voice.variation, volume, -1); break;
        case 1: gPlayVoiceKind1(voice.base, voice.variation, volume, -1); break;
        case 2: gPlayVoiceKind2(voice.base, voice.variation, volume, -1); break;
        case 3: gPlayVoiceKind3(voice.base, voice.variation, volume, -1); break;
        case 4: gPlayVoiceKind4(voice.base, voice.variation, volume, -1); break;
        case 5: gPlayVoiceKind5(voice.base, voice.variation, volume, -1); break;
        case 6: gPlayVoiceKind6(voice.base, voice.variation, volume, -1); break;
        case 7: gPlayVoiceKind7(voice.base, voice.variation, volume, -1); break;
        // The argument order differs here: slot comes before volume.
        case 8: gPlayVoiceKind8(voice.base, voice.variation, slot, volume); break;
        case 9: gPlayVoiceKind9(voice.base, voice.variation, volume, -1); break;
        case 10: gPlayVoiceKind10(voice.base, voice.variation, volume, -1); break;
        case 11: gPlayVoiceKind11(voice.base, voice.variation, volume, -1); break;
        default: break;  // kinds from 12 up play nothing
    }
}

clsCharacter* UnitOfObject(const ChrAnmObj* object) {
    const stcScriptServices& s = gScriptServices();
    if (object == nullptr || s.mGetObjectUnitIndex == nullptr || s.mGetBattleUnit == nullptr) return nullptr;
    return s.mGetBattleUnit(s.mGetObjectUnitIndex(object));
}

stcCharaRecord* RecordOfObject(const ChrAnmObj* object) {
    const stcScriptServices& s = gScriptServices();
    return object != nullptr && s.mGetObjectRecord != nullptr ? s.mGetObjectRecord(object) : nullptr;
}

// Special weapons lend their own voice half of the time.
void SpecialWeaponVoice(const stcCharaRecord* record, stcVoice* voice) {
    // The record is used without a null test, so call this only after VoiceOf has accepted it.
    const int32_t icon = record->equip[0].mGetIconId();
    int32_t base = 0;
    if (icon >= 3800 && icon <= 3803) base = 240;
    if (icon >= 3804 && icon <= 3806) base = 250;
    // The random number is drawn only when the icon is in one of the two ranges; other weapons do
    // not advance the generator. A lent voice has variation 0.
    if (base != 0 && gRand(101) < 50) *voice = {base, 0};
}

}  // namespace

int32_t BgmLoad(D*, C*, unsigned char id) {
    gPreloadBgm(id, 0);
    return 1;
}

int32_t BgmLoadArg(D*, C*, unsigned char id, unsigned int value) {
    gPreloadBgm(id, static_cast<int32_t>(value));
    return 1;
}

int32_t BgmPlayWhenReady(D*, C* context, unsigned char id, unsigned char volume) {
    // While a track is still loading, the cursor goes back over this command and 0 is returned
    // instead of the usual 1, so the command is met again on a later run and the music starts only
    // once loading is over.
    if (gIsBgmLoading() != 0) {
        context->mWork->mRewind(context->mLength);
        return 0;
    }
    gChangeBgm(id, AtLeastOne(volume));
    return 1;
}

int32_t BgmPlay(D*, C*, unsigned char id, unsigned char volume) {
    gChangeBgm(id, AtLeastOne(volume));
    return 1;
}

int32_t BgmVolume(D*, C*, unsigned char volume, short frames) {
    gSetBgmVolume(volume, frames, 0);
    // Only a change over zero frames also resets the current track id to -1; a timed change keeps
    // it.
    if (frames == 0) g_CurrentBgmId = -1;
    return 1;
}

int32_t BgmClearArg(D*, C*, unsigned char) {
    gClearHeldValue(0);
    return 1;
}

// Takes the frequency as given, while SePlayPitch and SePlayPitch2 compute it from a percentage.
int32_t SePlay(D*, C*, short id, unsigned char volume, int frequency) {
    gPlaySeById(id, volume, frequency, 0);
    return 1;
}

int32_t SePlayPitch(D*, C*, short id, unsigned char volume, short tenths) {
    gPlaySeById(id, volume, PitchedRate(tenths, 22050), 0);
    return 1;
}

int32_t SeStop(D*, C*, short id, unsigned char volume, short frames) {
    gStopSe(id, volume, frames);
    return 1;
}

int32_t SeStopAll(D*, C*) {
    gStopAllSe();
    return 1;
}

int32_t MsgVoiceLoad(D*, C*, signed char channel, short number) {
    gRequestMsgVoice(channel, number);
    return 1;
}

int32_t MsgVoicePlay(D*, C*, signed char channel, short number, unsigned char volume) {
    gPlayMsgVoice(channel, number, volume);
    return 1;
}

int32_t MsgVoiceStop(D*, C*, signed char channel) {
    gStopMsgVoice(channel);
    return 1;
}

int32_t MsgVoiceStart(D*, C*, signed char channel, unsigned char volume, short value) {
    gStartMsgVoice(channel, volume, value);
    return 1;
}

int32_t VoicePlay(D*, C*, short id, unsigned char volume) {
    gPlayVoice(0, id, volume, 0);
    return 1;
}

// Splits the code into a voice kind and an actor: 30105 is kind 3 for actor 105, and 80000 is kind
// 8 for actor 0. Actor 0 means the first acting unit of the battle action; other numbers go
// through the actor resolver. Every path returns 1, so a voice that cannot be played does not hold
// up the script.
int32_t VoiceChara(D*, C* context, int code, unsigned char volume) {
    const int32_t kind = code / 10000;
    const int32_t actor = code % 10000;
    if (kind < 0 || kind >= kVoiceKinds) return 1;
    clsScriptWork* work = context->mWork;
    const stcScriptServices& s = gScriptServices();
    if (actor == 0) {
        const stcBattleAction* action = work != nullptr ? work->Action : nullptr;
        if (action == nullptr || s.mGetBattleUnit == nullptr || s.mGetActionActor == nullptr) return 1;
        const clsCharacter* unit = s.mGetBattleUnit(s.mGetActionActor(action, 0));
        stcVoice voice{};
        if (unit == nullptr || !VoiceOf(unit->mRecord, &voice)) return 1;
        int32_t slot = -1;
        // Draws another acting unit and hands its class id on as the slot. Only kind 8 makes use
        // of it, but the draw is made for all kinds, so it moves the random sequence either way.
        const int32_t n = action->mActorCount;
        if (n > 0) {
            const clsCharacter* other =
                s.mGetBattleUnit(s.mGetActionActor(action, 1 + static_cast<int32_t>(tovRand(static_cast<uint32_t>(n)))));
            slot = other != nullptr && other->mRecord != nullptr ? other->mRecord->classId : -1;
        }
        PlayKind(kind, voice, volume, slot);
        return 1;
    }
    ChrAnmObj* object = gResolveScriptActor(actor, work);
    // An actor that cannot be resolved still plays, with voice base 0 and variation 0. This
    // differs from an actor whose record gives no voice, which stays silent.
    if (object == nullptr) {
        PlayKind(kind, {0, 0}, volume, -1);
        return 1;
    }
    const stcCharaRecord* record = RecordOfObject(object);
    stcVoice voice{};
    if (!VoiceOf(record, &voice)) return 1;
    const clsCharacter* unit = UnitOfObject(object);
    // A unit in action state 1 with a mark word set skips the two link draws and keeps its own
    // voice. The special weapon can still replace it further down.
    const bool held = unit != nullptr && unit->mActionState == 1 && unit->mMarkWord != 0;
    if (!held) {
        bool playable = true;
        // The draw stands before the link test, so it is made even for a character without a link.
        // The partner gets a second draw only if the first branch was not taken: with both links,
        // roughly half the calls use the linked character, a quarter the partner and a quarter the
        // own voice.
        if (gRand(101) < 50 && record->mIsLinked()) {
            playable = TakeLinkedVoice(record, 0, &voice);
        } else if (gRand(101) < 50 && record->mIsLinkedToPartner()) {
            playable = TakeLinkedVoice(record, 1, &voice);
        }
        if (!playable) return 1;
    }
    // Comes last, so a weapon's voice also replaces one taken from a link. The weapon looked at is
    // that of the actor, not of the linked character.
    SpecialWeaponVoice(record, &voice);
    PlayKind(kind, voice, volume, -1);
    return 1;
}

// Plays a voice for each actor the selector finds. The code is split as in VoiceChara, but the
// lower part is a selector, and 0 stands for 101: code 20000 is kind 2 for selector 101.
int32_t VoiceSelected(D*, C* context, int code, signed char who, unsigned char volume) {
    const int32_t kind = code / 10000;
    int32_t selector = code % 10000;
    if (selector == 0) selector = 101;
    clsScriptWork* work = context->mWork;
    clsScriptCharaIterator iterator(selector, work, eScriptResolver::kActors);
    stcScriptCharaCursor cursor;
    for (iterator.mBegin(&cursor); cursor.mIterator != nullptr; iterator.mNext(&cursor)) {
        const stcCharaRecord* record = RecordOfObject(cursor.mObject);
        stcVoice voice{};
        // A found actor without a voice of its own ends the whole command, and the actors after it
        // are not visited. A link that gives no voice, further down, skips just the one actor.
        if (!VoiceOf(record, &voice)) return 1;
        const clsCharacter* unit = UnitOfObject(cursor.mObject);
        const stcBattleAction* action = work != nullptr ? work->Action : nullptr;
        int32_t link = -1;
        // 0 keeps the actor's own voice, 2 takes the partner's, 3 and 4 decide by weapon slot, and
        // any other value takes the linked character's. A link that does not exist leaves link at
        // -1 and so the own voice.
        switch (who) {
            case 0: break;
            case 2: link = record->mIsLinkedToPartner() ? 1 : -1; break;
            case 3:
            case 4: {
                // Weapon slot 0 stands for the linked character and slot 1 for the partner. 3 asks
                // for the slot the unit attacks with, 4 for the other one. Without a unit the slot
                // is -1 and the own voice stays.
                const int32_t slot = unit == nullptr ? -1
                                     : who == 3    ? unit->mGetAttackWeaponSlot(action)
                                                   : unit->mGetOtherWeaponSlot(action);
                if (slot == 0 && record->mIsLinked()) link = 0;
                if (slot == 1 && record->mIsLinkedToPartner()) link = 1;
                break;
            }
            default: link = record->mIsLinked() ? 0 : -1; break;
        }
        if (link >= 0 && !TakeLinkedVoice(record, link, &voice)) continue;
        // The kind is tested here and not up front, so a kind out of range still walks the
        // selection but plays nothing.
        if (kind >= 0 && kind < kVoiceKinds) PlayKind(kind, voice, volume, -1);
    }
    return 1;
}

// On a random floor the saved crew's track is used, with 16 standing in when it is 0. Elsewhere
// the working crew's track counts only for ship id 200, and in all other cases 13 is played.
int32_t BgmPirate(D*, C*, unsigned char volume) {
    int32_t bgm = 13;
    if (gIsRandomFloorMode()) {
        bgm = gGetSavedCrewBgm();
        if (bgm == 0) bgm = 16;
    } else if (gGetWorkingCrewShipId() == 200) {
        bgm = gGetWorkingCrewBgm();
    }
    gChangeBgm(bgm, AtLeastOne(volume));
    return 1;
}

int32_t CrewStub(D*, C*) { return 1; }

// Differs from SePlayPitch by an unused first operand and by the base rate: 1000 tenths give 22100
// here and 22050 there, so the two cannot share one body without passing the base.
int32_t SePlayPitch2(D*, C*, signed char, short id, unsigned char volume, short tenths) {
    gPlaySeById(id, volume, PitchedRate(tenths, 22100), 0);
    return 1;
}

int32_t BgmByStory(D*, C*, unsigned char play, unsigned char volume) {
    int32_t slot = 2;
    // Flag 1300 wins when both flags are set; slot 2 is used when neither is.
    if (gCheckGameFlag(1300)) {
        slot = 3;
    } else if (gCheckGameFlag(1400)) {
        slot = 4;
    }
    // Resolved even when play is 0, so a slot set to random music still makes its pick although
    // the music does not change.
    const int32_t bgm = gResolveBgmSetting(slot);
    if (play != 0 && bgm >= 0) gChangeBgm(bgm, AtLeastOne(volume));
    return 1;
}

int32_t MsgVoiceRandom(D*, C*) {
    gPlayRandomMsgVoice();
    return 1;
}

int32_t Nothing(D*, C*) {
    gSoundStubNop();
    return 1;
}
// The unnamed operands of these empty handlers have to stay: their types must match the operands
// in the command list, or the install does not compile.
int32_t Nothing8(D*, C*, unsigned char) { return 1; }
int32_t Nothing16(D*, C*, short) { return 1; }
int32_t Nothing8And16(D*, C*, unsigned char, short) { return 1; }
int32_t NothingS8And16(D*, C*, signed char, short) { return 1; }

}  // namespace SoundHandlers
}  // namespace Script
