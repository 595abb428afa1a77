#pragma once
// The system command group (0x78) and the payment group (0x7c) of the event
// scripts, and the numbered game system calls that command 0x7808 runs.
// gInstallScriptSystemCommands puts the handlers into the interpreter's
// command table in place of the forms that only decode the groups; the
// game's start-up calls it (gInstallGameHooks). Main thread only.

#include <cstdint>

#include "game/rt560e/flows/script/script_forms.h"

class clsScriptWork;

namespace Script {

class clsScriptDecoder;

// Performs system call `number` with its argument for the work; numbers
// outside 1-253 and numbers without a call do nothing.
void gScriptSystemCall(int32_t number, uint32_t argument, clsScriptWork* work);

// The dispatcher's own values (live for the whole run, never saved nor reset
// by a game reset): options 12, 13, 14 and 16 kept by call 40, the two flags
// kept by call 35 (-1 when nothing is kept) and the talk key of call 196.
struct stcSystemCallStatics {
    int32_t SavedOptions[4];
    int8_t SavedNoticeFlags;
    int32_t RandomTalkKey;
};
stcSystemCallStatics& gSystemCallStatics();

namespace SystemHandlers {

using D = clsScriptDecoder;
using C = stcScriptCallContext;
using Int24 = Math::clsInt24<int>;
using UInt24 = Math::clsInt24<unsigned int>;

// ---- screens, modes and notices
int32_t OpenFacility(D*, C*, short type);
int32_t BattleNop(D*, C*);
int32_t ReleaseBattleModels(D*, C*);
int32_t SystemCall(D*, C*, short number, Int24 argument);
int32_t StationToActionCell(D*, C*);
int32_t GameModeType(D*, C*, signed char type);
int32_t EnvLayerSetup(D*, C*, signed char layer, signed char preset, int c, int d, int e, int f, int g,
                      signed char colour, signed char alpha);
int32_t EnvLayerControl(D*, C*, signed char layer, signed char operation);
int32_t BgGradientFade(D*, C*, short frames);
int32_t BgEnable(D*, C*, signed char on);
int32_t BgMode(D*, C*, short mode);
int32_t DungeonListKind(D*, C*, signed char kind);
int32_t HardMode(D*, C*, signed char on);
int32_t FieldMode10(D*, C*);
int32_t FieldMode50(D*, C*);
int32_t UnlockTrophy(D*, C*, signed char n);
int32_t ObtainShipPart(D*, C*, short key);
int32_t ActorShipPart(D*, C*, short actor, signed char kind, signed char list);
int32_t ShipSlotOff(D*, C*, signed char slot);
// The animation file of the units' icon markers.
inline constexpr int32_t kIconMarkerFile = 9004;
int32_t UnitIcon(D*, C*, short actor, signed char animation);
int32_t IconVisible(D*, C*, unsigned char visible);
int32_t FloorNotice(D*, C*, signed char v);
int32_t RollFloor(D*, C*);
int32_t RollShopLevel(D*, C*);
int32_t FieldPartyStep(D*, C*, signed char step);
int32_t BaseNotice(D*, C*, signed char v);
int32_t GameReset(D*, C*);
int32_t MoneyGamble(D*, C*, signed char v);
int32_t FacilityNotice(D*, C*, signed char n);
int32_t FacilityNop(D*, C*);
int32_t Nothing(D*, C*);
int32_t Nothing8(D*, C*, signed char ignored);
int32_t Nothing16(D*, C*, short ignored);

// ---- party, units and items
int32_t LiftUnit(D*, C*, short actorA, short actorB);
int32_t RelinkTower(D*, C*, short actor);
int32_t Pay(D*, C*, int amount);
int32_t SetMoney(D*, C*, int value);
int32_t GiveItemQuiet(D*, C*, short item, signed char quality);
int32_t GiveItem(D*, C*, short item, short quality, signed char ignored);
int32_t TestItemSpace(D*, C*, signed char count);
int32_t SaveParty(D*, C*);
int32_t RestoreParty(D*, C*);
int32_t PartyJoin(D*, C*, short classKey, short level);
int32_t PartyJoinEquipped(D*, C*, short classId, short level, int points, short item0, short item1, short item2,
                          short item3);
int32_t UnlockClass(D*, C*, short classId);
int32_t PartyLeave(D*, C*, short classId);
int32_t UnitTalkScript(D*, C*, short unit, UInt24 script, signed char mode);
int32_t UnitFieldValue(D*, C*, short unit, short value);
int32_t AllMarkers(D*, C*, signed char show);
int32_t MapTint(D*, C*, signed char on);
int32_t CellMarkers(D*, C*, signed char on);
int32_t FieldLock(D*, C*, signed char value);
int32_t CountKind25Items(D*, C*);
int32_t BattleStart(D*, C*, signed char kind);
int32_t WorldmapTutorialStart(D*, C*);
int32_t WorldmapTutorialEnd(D*, C*);
int32_t FieldPush220(D*, C*);
int32_t TutorialSaveChara(D*, C*);
int32_t TutorialRestoreChara(D*, C*);
int32_t TutorialParty(D*, C*);
int32_t TutorialPartyEnd(D*, C*);
int32_t RebuildClass370(D*, C*, short level);
int32_t ClassHpFull(D*, C*, short classId);
int32_t ClassSlot(D*, C*, short classId, signed char index, short value);
int32_t ClassAddStat(D*, C*, short classId, signed char stat, int delta);
int32_t ClassHpSpFull(D*, C*, short classId);

// ---- payment and counters
int32_t BonusCounter(D*, C*, signed char step);
int32_t TestFees(D*, C*);
int32_t PayFee(D*, C*, signed char fee);
int32_t BattleEndRecords(D*, C*);

}  // namespace SystemHandlers
}  // namespace Script

void gInstallScriptSystemCommands();
