#pragma once
// The sound commands of the event scripts (group 0x46): music, sound
// effects, message voices and character voices through the game's sound
// front end, which scales every volume by the player's sound levels.
// gInstallScriptSoundCommands puts the handlers into the interpreter's
// command table in place of the forms that only decode the group. Every
// handler answers 1 except the music-when-ready command, which waits.

#include <cstdint>

#include "game/rt560e/flows/script/script_forms.h"

namespace Script {

class clsScriptDecoder;

namespace SoundHandlers {

using D = clsScriptDecoder;
using C = stcScriptCallContext;

int32_t BgmLoad(D*, C*, unsigned char id);
int32_t BgmLoadArg(D*, C*, unsigned char id, unsigned int value);
int32_t BgmPlayWhenReady(D*, C*, unsigned char id, unsigned char volume);
int32_t BgmPlay(D*, C*, unsigned char id, unsigned char volume);
int32_t BgmVolume(D*, C*, unsigned char volume, short frames);
int32_t BgmClearArg(D*, C*, unsigned char ignored);
int32_t SePlay(D*, C*, short id, unsigned char volume, int frequency);
int32_t SePlayPitch(D*, C*, short id, unsigned char volume, short tenths);
int32_t SeStop(D*, C*, short id, unsigned char volume, short frames);
int32_t SeStopAll(D*, C*);
int32_t MsgVoiceLoad(D*, C*, signed char channel, short number);
int32_t MsgVoicePlay(D*, C*, signed char channel, short number, unsigned char volume);
int32_t MsgVoiceStop(D*, C*, signed char channel);
int32_t MsgVoiceStart(D*, C*, signed char channel, unsigned char volume, short value);
int32_t VoicePlay(D*, C*, short id, unsigned char volume);
int32_t VoiceChara(D*, C*, int code, unsigned char volume);
int32_t VoiceSelected(D*, C*, int code, signed char who, unsigned char volume);
int32_t BgmPirate(D*, C*, unsigned char volume);
int32_t CrewStub(D*, C*);
int32_t SePlayPitch2(D*, C*, signed char ignored, short id, unsigned char volume, short tenths);
int32_t BgmByStory(D*, C*, unsigned char play, unsigned char volume);
int32_t MsgVoiceRandom(D*, C*);
// The commands that do nothing on this platform.
int32_t Nothing(D*, C*);
int32_t Nothing8(D*, C*, unsigned char ignored);
int32_t Nothing16(D*, C*, short ignored);
int32_t Nothing8And16(D*, C*, unsigned char ignored, short ignored2);
int32_t NothingS8And16(D*, C*, signed char ignored, short ignored2);

}  // namespace SoundHandlers
}  // namespace Script

// What the music commands read of records not laid out yet. The crew music: the
// BGM byte of the saved crew the random floors fight (the selected crew of
// the game work, 0 none), and the working crew's BGM byte and its ship id
// word (200 the player's ship).
int32_t gGetSavedCrewBgm();
int32_t gGetWorkingCrewBgm();
int32_t gGetWorkingCrewShipId();
// The BGM of a music setting slot (0-4; 0 no track): the slot's track, or
// for the random row a random track of the music list's random pool (0 when
// it is empty). The base slot (2) falls back by the story until the player
// may set it (game flag 3701 clear): 103 once flag 399 is set, else 1.
int32_t gResolveBgmSetting(int32_t slot);

// Idempotent; builds the command table first when it is not built yet.
void gInstallScriptSoundCommands();
