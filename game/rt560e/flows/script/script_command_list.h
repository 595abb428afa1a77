/*
 * Holds the script's command set as two macro lists: code that needs a table defines its own X,
 * expands a list with it and gets one piece of output per entry, so tables built this way cannot
 * drift apart. The names in an entry only need to exist where the list is expanded. The high byte
 * of an opcode ties it to its group: 0x2816 belongs to 0x28. Notes between entries have to be
 * block comments, since a line comment would run on through the backslashes and swallow the
 * entries after it.
 */
#pragma once
// The one list of the script commands: opcode (group << 8 | low byte),
// handler and operand types, in increasing opcode order. It builds the
// command table of the interpreter and, in the tests, the script assembler
// and the length checks.
//
// Operand codes: ub sb uw sw ud sd (8-, 16- and 32-bit integers), t24 and
// t24s (24-bit), b100 w10 w100 d10 d256 d1000 (decimals: the value times the
// number, in 8, 16 or 32 bits), rate and inv (tenths in 16 bits; inv arrives
// negated). A command without codes has no operands (its handler may read
// further bytes itself).
//
// StandIn handlers decode the command fully and continue. The screen,
// light, effect, effect-object, particle and trace-object groups are
// installed over them by the game's start-up (gInstallScriptEffectCommands,
// game/rt560e/flows/script/effects; the sound group: gInstallScriptSoundCommands,
// game/rt560e/flows/script/sound), and so are the camera, map, cursor and
// battle groups (gInstallScriptStageCommands,
// game/rt560e/commands/stage), and the system and payment groups
// (gInstallScriptSystemCommands, game/rt560e/commands/system).
// The character action, motion, moving-object, character and
// character-object groups are installed by gInstallScriptCharaCommands
// (game/rt560e/flows/script/chara). After the start-up no command runs a
// StandIn handler (gListStandInCommands lists any that still does).
//
// X(opcode, handler, operand codes...)
#define ZANT_SCRIPT_COMMAND_LIST(X) \
    X(0x0100, Call, t24) /* SCRIPT_OP_CALL */ \
    X(0x0104, CallArgs10, t24, ub) /* SCRIPT_OP_CALL_ARGS10 */ \
    X(0x0106, CallArgs256, t24, ub) /* SCRIPT_OP_CALL_ARGS256 */ \
    X(0x0108, End) /* SCRIPT_OP_END */ \
    X(0x0110, CallActor, t24, sw) /* SCRIPT_OP_CALL_ACTOR */ \
    X(0x0114, CallActorPos, t24, sw, d10, d10, d10, d10) /* SCRIPT_OP_CALL_ACTOR_POS */ \
    X(0x0118, End) /* SCRIPT_OP_END_2 */ \
    X(0x0120, WaitChildren) /* SCRIPT_OP_WAIT_CHILDREN */ \
    X(0x0130, WaitLinks) /* SCRIPT_OP_WAIT_LINKS */ \
    X(0x0140, If) /* SCRIPT_OP_IF */ \
    X(0x0148, Nop) /* SCRIPT_OP_NOP */ \
    X(0x0150, Loop, sw, sw) /* SCRIPT_OP_LOOP */ \
    X(0x0158, LoopEnd) /* SCRIPT_OP_LOOP_END */ \
    X(0x01a0, ResetAll) /* SCRIPT_OP_RESET_ALL */ \
    X(0x01a2, StopOneShot) /* SCRIPT_OP_STOP_ONE_SHOT */ \
    X(0x01a8, Turn, sb) /* SCRIPT_OP_TURN */ \
    X(0x01aa, TurnSub, sb) /* SCRIPT_OP_TURN_2 */ \
    X(0x0a00, WaitFrames, sw) /* SCRIPT_OP_WAIT_FRAMES */ \
    X(0x0a10, WaitFlagSet, sw) /* SCRIPT_OP_WAIT_FLAG_SET */ \
    X(0x0a12, WaitFlagClear, sw) /* SCRIPT_OP_WAIT_FLAG_CLEAR */ \
    X(0x0a14, WaitBattleFlag, sw) /* SCRIPT_OP_WAIT_BATTLE_FLAG */ \
    X(0x0a30, WaitButton, uw) /* SCRIPT_OP_WAIT_BUTTON */ \
    X(0x0a40, WaitBusy, ub) /* SCRIPT_OP_WAIT_BUSY */ \
    X(0x1400, PutFlag) /* SCRIPT_OP_PUT_FLAG */ \
    X(0x1410, PutBattleFlagId) /* SCRIPT_OP_PUT_BATTLE_FLAG_ID */ \
    X(0x1414, PutBattleFlag, sw, sb) /* SCRIPT_OP_PUT_BATTLE_FLAG */ \
    X(0x1418, ClearBattleFlags) /* SCRIPT_OP_CLEAR_BATTLE_FLAGS */ \
    X(0x1424, PutFlag3900, sw, sb) /* SCRIPT_OP_PUT_FLAG_3900 */ \
    X(0x1428, ClearFlags3900) /* SCRIPT_OP_CLEAR_FLAGS_3900 */ \
    X(0x1430, OneShotFlag1, ub, sb) /* SCRIPT_OP_ONE_SHOT_FLAG_1_32 */ \
    X(0x1431, OneShotFlag65, ub, sb) /* SCRIPT_OP_ONE_SHOT_FLAG_65_96 */ \
    X(0x1432, OneShotFlag33, ub, sb) /* SCRIPT_OP_ONE_SHOT_FLAG_33_64 */ \
    X(0x1440, Calc10, ub, d10, ub, d10) /* SCRIPT_OP_CALC10 */ \
    X(0x1442, Calc256, ub, d256, ub, d256) /* SCRIPT_OP_CALC256 */ \
    X(0x1e00, InputScriptedOn) /* SCRIPT_OP_INPUT_SCRIPTED_ON */ \
    X(0x1e10, InputScriptedOff) /* SCRIPT_OP_INPUT_SCRIPTED_OFF */ \
    X(0x1e20, PressButtonYield, uw) /* SCRIPT_OP_PRESS_BUTTON_YIELD */ \
    X(0x1e28, PressButton, uw) /* SCRIPT_OP_PRESS_BUTTON */ \
    X(0x1e30, SetStick, w10, w10) /* SCRIPT_OP_SET_STICK */ \
    X(0x2800, StandIn, sb, sb, sb) /* SCRIPT_OP_FADE_COLOUR */ \
    X(0x2810, StandIn, sb, sw) /* SCRIPT_OP_FADE */ \
    X(0x2816, StandIn, ub, d10, d10, sb) /* SCRIPT_OP_SCREEN_WAVE_START */ \
    X(0x2817, StandIn, ub, ub, sw, sb) /* SCRIPT_OP_SCREEN_WAVE_DROP */ \
    X(0x2818, StandIn) /* SCRIPT_OP_SCREEN_WAVE_STOP */ \
    X(0x2820, StandIn, uw, uw, uw, uw, sw) /* SCRIPT_OP_BG_TEXTURE_COLOUR */ \
    X(0x2830, StandIn, sw, sb, sb, sb, sb, sb, sb, sb, sb, sb, sb, sb, sb) /* SCRIPT_OP_BG_GRADIENT */ \
    X(0x2832, StandIn, sw, sb, sb, sb, sb, sb, sb, sb) /* SCRIPT_OP_BG_GRADIENT_2 */ \
    X(0x2834, StandIn, sw, sb, sb, sb) /* SCRIPT_OP_BG_GRADIENT_FLAT */ \
    X(0x2836, StandIn, sw, sb) /* SCRIPT_OP_BG_GRADIENT_DIM */ \
    X(0x2838, StandIn, sb, sb) /* SCRIPT_OP_BG_TILE_GRID */ \
    X(0x283a, StandIn, sb) /* SCRIPT_OP_BG_PATTERN_1 */ \
    X(0x283c, StandIn, sb) /* SCRIPT_OP_BG_PATTERN_12 */ \
    X(0x2840, StandIn, sw) /* SCRIPT_OP_BG_GRADIENT_RESTORE */ \
    X(0x2850, StandIn) /* SCRIPT_OP_BG_GRADIENT_SAVE */ \
    X(0x2860, StandIn, ud, sw, sw, sw, sw, sb, sb, sb, sb, sw, sw, sw) /* SCRIPT_OP_CAPTURE_OVERLAY */ \
    X(0x2870, StandIn, sb, sb, sb, sb, ud) /* SCRIPT_OP_CAPTURE_COLOUR */ \
    X(0x2880, StandIn, ub, ud, sw, sw, sw, sw, w10, w10, ub, ub) /* SCRIPT_OP_SCREEN_RIPPLE */ \
    X(0x2881, StandIn, ub, ud, w10, w10, w10, sw, sw, w10, w10, ub, ub) /* SCRIPT_OP_SCREEN_RIPPLE_3D */ \
    X(0x2882, StandIn, ub, sw, sw) /* SCRIPT_OP_SCREEN_RIPPLE_MOVE */ \
    X(0x2883, StandIn, ub, w10, w10, w10) /* SCRIPT_OP_SCREEN_RIPPLE_MOVE_3D */ \
    X(0x2886, StandIn, ub) /* SCRIPT_OP_SCREEN_RIPPLE_STOP */ \
    X(0x2887, StandIn) /* SCRIPT_OP_SCREEN_RIPPLE_STOP_ALL */ \
    X(0x28f0, SetMirror<12>, sb) /* SCRIPT_OP_BG_PATTERN_16 */ \
    X(0x3200, StandIn, sw) \
    X(0x3210, StandIn, sw, w10, inv, w10, sw) \
    X(0x3220, StandIn, sw, w10, inv, w10, sw, w10, sw) \
    X(0x3230, StandIn, sw, sw) \
    X(0x3240, StandIn, sw, sw, w10, sw) \
    X(0x3250, StandIn, sw, sw) \
    X(0x3258, StandIn, sw, sw, w10, sw) \
    X(0x325c, StandIn) \
    X(0x3260, StandIn, sw, sw, sw, sw) \
    X(0x3268, StandIn, sw, sw, sw, sw) \
    X(0x326a, StandIn, sw, sw, sw, sw, w10, sw) \
    X(0x3270, StandIn, sw, sw, sw, sw) \
    X(0x3280, StandIn, sw, sw, sw, sw, w10, sw) \
    X(0x3290, StandIn, sw) \
    X(0x32a0, StandIn, d10, d10, sw) \
    X(0x32a8, StandIn, sb) \
    X(0x32d4, StandIn) \
    X(0x32d6, StandIn) \
    X(0x32dc, StandIn) \
    X(0x32de, StandIn) \
    X(0x32e0, StandIn, sw) \
    X(0x32f0, SetMirror<0>, sb) \
    X(0x32f8, SetMirror<1>, sb) \
    X(0x3700, StandIn) /* SCRIPT_OP_LIGHT1_RESTORE */ \
    X(0x3701, StandIn) /* SCRIPT_OP_LIGHT2_RESTORE */ \
    X(0x3710, StandIn, sb, sb, sb) /* SCRIPT_OP_LIGHT1_SET */ \
    X(0x3711, StandIn, sb, sb, sb) /* SCRIPT_OP_LIGHT2_SET */ \
    X(0x3c00, StandIn, sw, sw) /* SCRIPT_OP_EFFECT_ATTACH */ \
    X(0x3c02, StandIn, sw) /* SCRIPT_OP_EFFECT_RELEASE */ \
    X(0x3c04, StandIn) /* SCRIPT_OP_EFFECT_RELEASE_ALL */ \
    X(0x3c10, StandIn, sw, sw, w10, inv, w10, w10, w10, sw) /* SCRIPT_OP_EFFECT_PLACE */ \
    X(0x3c12, StandIn, sw, sw, w10, w10) /* SCRIPT_OP_EFFECT_PLACE_AT */ \
    X(0x3c18, StandIn, sw, sw, w10, inv, w10, w10, w10, sw, uw, uw, uw, sw) /* SCRIPT_OP_EFFECT_PLACE_RANGE */ \
    X(0x3c1a, StandIn, sw, sw, w10, w10, uw) /* SCRIPT_OP_EFFECT_PLACE_FROM */ \
    X(0x3c20, StandIn, sw, sw, w10, inv, w10, w10, w10, sw) /* SCRIPT_OP_EFFECT_PLACE_ON_ACTOR */ \
    X(0x3c22, StandIn, sw, sw, w10, inv, w10, w10, w10, sw, uw, uw, uw, sw) /* SCRIPT_OP_EFFECT_PLACE_ON_ACTOR_RANGE */ \
    X(0x3c24, StandIn, sw, sw, sw, w10, inv, w10, w10, w10, sw, uw, uw, uw, sw) /* SCRIPT_OP_EFFECT_PLACE_ON_ACTOR_AIMED */ \
    X(0x3c30, StandIn, sw, sw, ub) /* SCRIPT_OP_EFFECT_DRAW_VARIANT */ \
    X(0x3c40, StandIn, sw, sw, sw, sw, sw) /* SCRIPT_OP_EFFECT_SCALE */ \
    X(0x3c42, StandIn, sw, sw, sw, sw, sw, rate, sw) /* SCRIPT_OP_EFFECT_SCALE_EASED */ \
    X(0x3c44, StandIn, sw, sw, sw, sw, sw) /* SCRIPT_OP_EFFECT_SCALE_BY */ \
    X(0x3c48, StandIn, sw, sw, sw, sw, sw, rate, sw) /* SCRIPT_OP_EFFECT_SCALE_BY_EASED */ \
    X(0x3c64, StandIn, sw, sw, sw, sw, sw) /* SCRIPT_OP_EFFECT_ROTATE */ \
    X(0x3c66, StandIn, sw, sw, sw, sw, sw, rate, sw) /* SCRIPT_OP_EFFECT_ROTATE_EASED */ \
    X(0x3c68, StandIn, sw, sw, sw, sw, sw) /* SCRIPT_OP_EFFECT_ROTATE_BY */ \
    X(0x3c6a, StandIn, sw, sw, sw, sw, sw, rate, sw) /* SCRIPT_OP_EFFECT_ROTATE_BY_EASED */ \
    X(0x3c6c, StandIn, sw, sw, sw, sw, sw, sw, rate, sw) /* SCRIPT_OP_EFFECT_AIM */ \
    X(0x3c70, StandIn, sw, sw, sw, sw, sw) /* SCRIPT_OP_EFFECT_NODE_ROTATE */ \
    X(0x3c72, StandIn, sw, sw, sw, sw, sw, rate, sw) /* SCRIPT_OP_EFFECT_NODE_ROTATE_EASED */ \
    X(0x3c74, StandIn, sw, sw, sw, sw, sw) /* SCRIPT_OP_EFFECT_NODE_ROTATE_BY */ \
    X(0x3c76, StandIn, sw, sw, sw, sw, sw, rate, sw) /* SCRIPT_OP_EFFECT_NODE_ROTATE_BY_EASED */ \
    X(0x3c77, StandIn, sw, sw, sw, sw, sw, sw, rate, sw) /* SCRIPT_OP_EFFECT_NODE_AIM */ \
    X(0x3c78, StandIn, sw, sb) /* SCRIPT_OP_EFFECT_ROTATION_ORDER */ \
    X(0x3c80, StandIn, sw, sw, sw, sw, sw, sw) /* SCRIPT_OP_EFFECT_COLOUR */ \
    X(0x3c88, StandIn, sw, sw, sw, sw, sw, sw, rate, sw) /* SCRIPT_OP_EFFECT_COLOUR_EASED */ \
    X(0x3c90, StandIn, sw, rate) /* SCRIPT_OP_EFFECT_SPEED */ \
    X(0x3c98, StandIn, sw, sw) /* SCRIPT_OP_EFFECT_HOLD */ \
    X(0x3c9a, StandIn, sw, ub) /* SCRIPT_OP_EFFECT_SHOW */ \
    X(0x3ca0, StandIn, sw, sd) /* SCRIPT_OP_EFFECT_DEPTH */ \
    X(0x3ca5, StandIn, sw, sb) /* SCRIPT_OP_EFFECT_NOP_A5 */ \
    X(0x3cb0, StandIn, sw, sb) /* SCRIPT_OP_EFFECT_NOP_B0 */ \
    X(0x3cb4, StandIn, sw, sb) /* SCRIPT_OP_EFFECT_NOP_B4 */ \
    X(0x3cb8, StandIn, sw, sw, sw, sw, sw) /* SCRIPT_OP_EFFECT_NODE_SCALE */ \
    X(0x3cba, StandIn, sw, sw, sw, sw, sw, rate, sw) /* SCRIPT_OP_EFFECT_NODE_SCALE_EASED */ \
    X(0x3cbc, StandIn, sw, sb) /* SCRIPT_OP_EFFECT_FOLLOW_ALL */ \
    X(0x3cbd, StandIn, sw, sb) /* SCRIPT_OP_EFFECT_FOLLOW_ROTATION */ \
    X(0x3cbe, StandIn, sw, sb) /* SCRIPT_OP_EFFECT_FOLLOW_SCALE */ \
    X(0x3cc0, StandIn, sw, sb) /* SCRIPT_OP_EFFECT_NOP_C0 */ \
    X(0x3cc6, StandIn, sw, sw) /* SCRIPT_OP_EFFECT_FRAME */ \
    X(0x3cd0, SetMirror<2>, sb) /* SCRIPT_OP_EFFECT_MIRROR_ROTATION */ \
    X(0x3cd2, SetMirror<3>, sb) /* SCRIPT_OP_EFFECT_MIRROR_SCALE */ \
    X(0x3cd4, SetMirror<4>, sb) /* SCRIPT_OP_EFFECT_MIRROR_POSITION */ \
    X(0x3cd6, StandIn, sw, sb) /* SCRIPT_OP_EFFECT_MATERIAL_MODE */ \
    X(0x3cd8, StandIn, sw, sb) /* SCRIPT_OP_EFFECT_BILLBOARD */ \
    X(0x3cda, StandIn, sw, sw, sw) /* SCRIPT_OP_EFFECT_ALPHA */ \
    X(0x3cdc, StandIn, sw, sw, sw, rate, sw) /* SCRIPT_OP_EFFECT_ALPHA_EASED */ \
    X(0x3cde, StandIn, sw, ub) /* SCRIPT_OP_EFFECT_BLEND */ \
    X(0x3cf0, StandIn, sw) /* SCRIPT_OP_EFFECT_BANK_LOAD */ \
    X(0x3cf4, StandIn, sw, sb) /* SCRIPT_OP_EFFECT_BANK_DECODE */ \
    X(0x3cf8, StandIn, sw) /* SCRIPT_OP_EFFECT_BANK_RELEASE */ \
    X(0x3cfc, StandIn, sw) /* SCRIPT_OP_EFFECT_BANK_RELEASE_DECODED */ \
    X(0x3cfd, StandIn, sb) /* SCRIPT_OP_EFFECT_BANK_RELEASE_GROUP */ \
    X(0x4140, StandIn, sw, sw, w10, inv, w10, sw, ub) /* SCRIPT_OP_EFFOBJ_MOVE */ \
    X(0x4148, StandIn, sw, sb) /* SCRIPT_OP_EFFOBJ_STOP */ \
    X(0x4170, StandIn, sw, sw, w10, inv, w10, sw, ub, rate, sw) /* SCRIPT_OP_EFFOBJ_MOVE_CURVE */ \
    X(0x4180, StandIn, sw, sw, w10, inv, w10, sw, uw, sw, sw, sw) /* SCRIPT_OP_EFFOBJ_MOVE_ARC */ \
    X(0x41a0, StandIn, sw, w10, inv, w10, sw) /* SCRIPT_OP_EFFOBJ_MOVE_TO */ \
    X(0x41a1, StandIn, sw, w10, inv, w10, sw, rate, sw) /* SCRIPT_OP_EFFOBJ_MOVE_TO_EASED */ \
    X(0x4400, StandIn, sb, sb, sw, sw, sw, sd, sd, sw, sw, sw, b100, b100, b100) /* SCRIPT_OP_PARTICLE_SETUP */ \
    X(0x4410, StandIn, sb, b100, b100, b100) /* SCRIPT_OP_PARTICLE_COLOUR */ \
    X(0x4418, StandIn, sb, b100, b100, b100, b100, sw) /* SCRIPT_OP_PARTICLE_COLOUR_FADE */ \
    X(0x4420, StandIn, sb, sb) /* SCRIPT_OP_PARTICLE_DRAW_MODE */ \
    X(0x4428, StandIn, sb, rate) /* SCRIPT_OP_PARTICLE_TIME_STEP */ \
    X(0x4430, StandIn, sb, sw, w100) /* SCRIPT_OP_PARTICLE_SPAWN_AREA */ \
    X(0x4438, StandIn, sb, sb) /* SCRIPT_OP_PARTICLE_SPHERE */ \
    X(0x4439, StandIn, sb, sb, w10, d1000) /* SCRIPT_OP_PARTICLE_MOTION */ \
    X(0x4440, StandIn, sb, sw) /* SCRIPT_OP_PARTICLE_SPIN */ \
    X(0x4450, StandIn, sb, sw) /* SCRIPT_OP_PARTICLE_DEPTH_BIAS */ \
    X(0x4480, StandIn, sb, sw, w10, inv, w10, sw, sw, sw) /* SCRIPT_OP_PARTICLE_EMIT_AT */ \
    X(0x4482, StandIn, sb, sw, sw, sw, sw) /* SCRIPT_OP_PARTICLE_EMIT */ \
    X(0x4490, StandIn, sb, sw, w10, inv, w10, sw, sw, sw, sw, sw) /* SCRIPT_OP_PARTICLE_EMIT_DIR */ \
    X(0x44a0, StandIn, sb, sw, sw, sw, w10, inv, w10, sw, sw, sw, sw, sw, sw, sw) /* SCRIPT_OP_PARTICLE_EMIT_FULL */ \
    X(0x44b0, StandIn, sb, sw, sw, sw, sw, sw, sw) /* SCRIPT_OP_PARTICLE_TRAIL */ \
    X(0x44b5, StandIn, sb, sw, w10, w10, w10, sw, sw, sw, sw, sw, sw, sw) /* SCRIPT_OP_PARTICLE_TRAIL_AT */ \
    X(0x44c0, StandIn, sb) /* SCRIPT_OP_PARTICLE_STOP */ \
    X(0x44c8, StandIn) /* SCRIPT_OP_PARTICLE_CLEAR */ \
    X(0x44d0, StandIn, sb, sw, w10, w10) /* SCRIPT_OP_PARTICLE_SIZE_SCALE */ \
    X(0x44d2, StandIn, sb, sw, w10, w10, w10, sw) /* SCRIPT_OP_PARTICLE_SIZE_SCALE_EASED */ \
    X(0x44d4, StandIn, sb, sw, w10, w10, w10) /* SCRIPT_OP_PARTICLE_SCALE */ \
    X(0x44d6, StandIn, sb, sw, w10, w10, w10, w10, sw) /* SCRIPT_OP_PARTICLE_SCALE_EASED */ \
    X(0x44d8, StandIn, sb, sw, sw, sw, sw) /* SCRIPT_OP_PARTICLE_ROTATE_BY */ \
    X(0x44da, StandIn, sb, sw, sw, sw, sw, w10, sw) /* SCRIPT_OP_PARTICLE_ROTATE_BY_EASED */ \
    X(0x44dc, StandIn, sb, sw, sw, sw, sw) /* SCRIPT_OP_PARTICLE_ROTATE_TO */ \
    X(0x44de, StandIn, sb, sw, sw, sw, sw, w10, sw) /* SCRIPT_OP_PARTICLE_ROTATE_TO_EASED */ \
    X(0x44df, StandIn, sd, sd, sd, sd) /* SCRIPT_OP_PARTICLE_RESET_POOLS */ \
    X(0x44f0, SetMirror<5>, sb) /* SCRIPT_OP_PARTICLE_MIRROR */ \
    X(0x4600, StandIn, ub) /* SCRIPT_OP_BGM_LOAD */ \
    X(0x4602, StandIn, ub, ud) /* SCRIPT_OP_BGM_LOAD_ARG */ \
    X(0x4604, StandIn, ub, ub) /* SCRIPT_OP_BGM_PLAY_WHEN_READY */ \
    X(0x4606, StandIn, ub, ub) /* SCRIPT_OP_BGM_PLAY */ \
    X(0x4608, StandIn, ub, sw) /* SCRIPT_OP_BGM_VOLUME */ \
    X(0x460a, StandIn, ub) /* SCRIPT_OP_BGM_STUB_A */ \
    X(0x460c, StandIn, ub) /* SCRIPT_OP_BGM_CLEAR_ARG */ \
    X(0x4610, StandIn, sw, ub, sd) /* SCRIPT_OP_SE_PLAY */ \
    X(0x4612, StandIn, sw, ub, rate) /* SCRIPT_OP_SE_PLAY_PITCH */ \
    X(0x4618, StandIn, sw, ub, sw) /* SCRIPT_OP_SE_STOP */ \
    X(0x461c, StandIn, ub, sw) /* SCRIPT_OP_SE_STUB_A */ \
    X(0x461d, StandIn) /* SCRIPT_OP_SE_STOP_ALL */ \
    X(0x4620, StandIn, sb, sw) /* SCRIPT_OP_MSG_VOICE_LOAD */ \
    X(0x4622, StandIn, sb, sw, ub) /* SCRIPT_OP_MSG_VOICE_PLAY */ \
    X(0x4624, StandIn, sb) /* SCRIPT_OP_MSG_VOICE_STOP */ \
    X(0x4626, StandIn, sb, ub, sw) /* SCRIPT_OP_MSG_VOICE_START */ \
    X(0x4630, StandIn, sw, ub) /* SCRIPT_OP_VOICE_PLAY */ \
    X(0x4632, StandIn, sd, ub) /* SCRIPT_OP_VOICE_CHARA */ \
    X(0x4634, StandIn, sd, ub) /* SCRIPT_OP_VOICE_CHARA_2 */ \
    X(0x4636, StandIn, sd, sb, ub) /* SCRIPT_OP_VOICE_SELECTED */ \
    X(0x4638, StandIn) /* SCRIPT_OP_VOICE_STUB */ \
    X(0x4640, StandIn, sw) /* SCRIPT_OP_SOUND_NOP */ \
    X(0x4642, StandIn, ub) /* SCRIPT_OP_BGM_PIRATE */ \
    X(0x4643, StandIn) /* SCRIPT_OP_SOUND_CREW_STUB */ \
    X(0x4644, StandIn, sb, sw) /* SCRIPT_OP_SE_STUB_B */ \
    X(0x4646, StandIn, sb, sw) /* SCRIPT_OP_SE_STUB_WAIT */ \
    X(0x4648, StandIn, sb, sw, ub, rate) /* SCRIPT_OP_SE_PLAY_PITCH_2 */ \
    X(0x4650, StandIn, ub, ub) /* SCRIPT_OP_BGM_BY_STORY */ \
    X(0x4660, StandIn) /* SCRIPT_OP_MSG_VOICE_RANDOM */ \
    X(0x5000, StandIn, uw) /* SCRIPT_OP_MAP_ENTER */ \
    X(0x5008, StandIn, uw, sb) /* SCRIPT_OP_MAP_LOAD */ \
    X(0x5010, StandIn, sb) /* SCRIPT_OP_FLOOR_BUILD */ \
    X(0x5018, StandIn) /* SCRIPT_OP_MAP_FREE */ \
    X(0x5020, StandIn, sw, sw, sw, sw) /* SCRIPT_OP_MAP_COLOUR */ \
    X(0x5030, StandIn, ub, ub) /* SCRIPT_OP_MAP_COLOUR_MODE */ \
    X(0x5040, StandIn, sw, ub, ub, uw) /* SCRIPT_OP_MAP_GRID_AT_ACTOR */ \
    X(0x5048, StandIn, ub, sw, ub, uw, ub, ub) /* SCRIPT_OP_MAP_GRID_AT */ \
    X(0x5050, StandIn) /* SCRIPT_OP_MAP_GRID_CLEAR */ \
    X(0x5060, StandIn, sb) /* SCRIPT_OP_MAP_COLOUR_BYTE */ \
    X(0x5070, StandIn, uw) /* SCRIPT_OP_MAP_RELOAD */ \
    X(0x5074, StandIn) /* SCRIPT_OP_MAP_STAGE */ \
    X(0x5a00, StandIn, ub, sb) \
    X(0x5a10, StandIn, ub, sw, w10, w10, sw) \
    X(0x5a20, StandIn) \
    X(0x5a24, StandIn) \
    X(0x5a28, StandIn) \
    X(0x5a30, StandIn, sw) \
    X(0x6400, StandIn, sw, sw) \
    X(0x6402, StandIn, sw, sw) \
    X(0x6403, StandIn, sw, sw) \
    X(0x6404, StandIn, sw, uw, sb) \
    X(0x6406, StandIn, sw, sw) \
    X(0x640a, StandIn, sw) \
    X(0x640d, StandIn, sb, uw) \
    X(0x640e, StandIn, uw) \
    X(0x640f, StandIn, sb) \
    X(0x6410, StandIn, sw, uw) \
    X(0x6412, StandIn, sw, uw, sb) \
    X(0x6414, StandIn, sw, uw) \
    X(0x6418, StandIn, ub, uw, uw, ub) \
    X(0x6419, StandIn, ub, uw, uw, ub) \
    X(0x641c, StandIn, sw, uw) \
    X(0x6420, StandIn, sw) \
    X(0x6422, StandIn) \
    X(0x6424, StandIn, uw) \
    X(0x6428, StandIn) \
    X(0x6430, StandIn, sw, ub, ub) \
    X(0x6438, StandIn, sw, ub, ub) \
    X(0x643a, StandIn, sw, ub) \
    X(0x6440, StandIn, sw, ub, ub) \
    X(0x6460, StandIn, sw, ub) \
    X(0x6468, StandIn, sw, sb) \
    X(0x646a, StandIn, sw, sb) \
    X(0x6470, StandIn, sw, ub) \
    X(0x6478, StandIn, sw, rate, rate) \
    X(0x647c, StandIn, sw, rate, sw) \
    X(0x6480, StandIn, sw, sw, sw, sw, sw, sw) \
    X(0x6482, StandIn, sw, sw, sw) \
    X(0x6484, StandIn, sw, sw, sw, sw, sw) \
    X(0x6488, StandIn, sw, sb) \
    X(0x6490, StandIn, sw, sb, sd) \
    X(0x6492, StandIn, sw, sd) \
    X(0x64a0, StandIn, sw, uw, sb, ub) \
    X(0x64a2, StandIn, sw, ub) \
    X(0x64a4, StandIn, sw, ub) \
    X(0x64a8, StandIn, sw) \
    X(0x64ac, StandIn, sw, uw) \
    X(0x64b0, StandIn, sw, sb) \
    X(0x64b4, StandIn, sw, sw, sw, sw) \
    X(0x64b8, StandIn, sw) \
    X(0x64c0, StandIn, sw) \
    X(0x64c8, StandIn, uw) \
    X(0x64c9, StandIn, sw) \
    X(0x64cc, StandIn, uw) \
    X(0x64cd, StandIn, sw) \
    X(0x64f0, StandIn, uw, sw) \
    X(0x6500, StandIn, sw, sw) \
    X(0x6510, StandIn, sw, sw, sb) \
    X(0x6514, StandIn, sw, sw, sb) \
    X(0x651c, StandIn, sw, sw, sb) \
    X(0x6520, StandIn, sw, sb) \
    X(0x6530, StandIn, sw, sw) \
    X(0x6538, StandIn, sw, sw) \
    X(0x6540, StandIn, sw) \
    X(0x6550, StandIn, sw, ub) \
    X(0x6560, StandIn, sw, sb) \
    X(0x6570, StandIn, sw, sw) \
    X(0x6580, StandIn, sw) \
    X(0x6590, StandIn, sw, sw, sb) \
    X(0x6598, StandIn, sw, sw, sb, sb) \
    X(0x65a0, StandIn, sw, sw, sw, sw, sw) \
    X(0x65b0, StandIn, sw, sw, sw, sw) \
    X(0x65b2, StandIn, sw, sw, sw, sw) \
    X(0x65b4, StandIn, sw, sw, sw, sw, sw) \
    X(0x65b6, StandIn, sw, sw, sw, sw, sw) \
    X(0x65b8, StandIn, sw, sw, sw, sw, sw) \
    X(0x65b9, StandIn, sw, sw, sw, sw, sw) \
    X(0x65ba, StandIn, sw, sw, sw, sw) \
    X(0x65bb, StandIn, sw, sw, sw, sw) \
    X(0x65bc, StandIn, sw, sw, sw, sw) \
    X(0x65bd, StandIn, sw, sw, sw, sw) \
    X(0x65c0, StandIn, sw, sw, sw, sw, sw) \
    X(0x65f0, SetMirror<6>, sb) \
    X(0x6600, StandIn, sw, sb) \
    X(0x6610, StandIn, sw, w100) \
    X(0x6620, StandIn, sw) \
    X(0x6628, StandIn, sw) \
    X(0x6630, StandIn, sw, sw) \
    X(0x6640, StandIn, sw, sw, w10, inv, w10, sw, ub) \
    X(0x6642, StandIn, sw, sw, w10, inv, w10, sw, ub) \
    X(0x6644, StandIn, sw, sw, w10, inv, w10, sw, ub) \
    X(0x6648, StandIn, sw, sb) \
    X(0x6650, StandIn, sw, sw, sw, w10, w10, w10, sw) \
    X(0x6660, StandIn, sw, w10, w10, w10, sw) \
    X(0x6662, StandIn, sw, sd, sd, sd, sw) \
    X(0x6670, StandIn, sw, sw, w10, inv, w10, sw, ub, rate, sw) \
    X(0x6672, StandIn, sw, sw, w10, inv, w10, sw, ub, rate, sw) \
    X(0x6674, StandIn, sw, sw, w10, inv, w10, sw, ub, w10) \
    X(0x6676, StandIn, sw, sw, w10, inv, w10, sw, ub, w10, sw) \
    X(0x6678, StandIn, sw, sw, w10, inv, w10, sw, ub, rate, sw, rate, sw) \
    X(0x6680, StandIn, sw, sw, w10, inv, w10, sw, ub, rate, rate, sw) \
    X(0x6684, StandIn, sw, sw, w10, inv, w10, sw, uw, sw, sw, sw) \
    X(0x6688, StandIn) \
    X(0x668a, StandIn, sw, sw, sw, rate, sw) \
    X(0x668c, StandIn, sw, sw) \
    X(0x66a0, StandIn, sw, sb) \
    X(0x66b0, StandIn, sw, sw, w10, inv, w10, sb) \
    X(0x66b8, StandIn, sw, w10, inv, w10) \
    X(0x66f0, SetMirror<8>, sb) \
    X(0x66f8, SetMirror<11>, sb) \
    X(0x6700, StandIn, sw, sb) \
    X(0x6710, StandIn, sw, sw, sw) \
    X(0x6720, StandIn, sw, sw) \
    X(0x6730, StandIn, sw, sw, sw) \
    X(0x6738, StandIn, sw, sw, sw) \
    X(0x6740, StandIn, sw, sw, sw) \
    X(0x67f0, SetMirror<7>, sb) \
    X(0x6800, StandIn, sw, sw, w10, inv, w10) \
    X(0x6808, StandIn, sw, sw) \
    X(0x6810, StandIn, sw) \
    X(0x6820, StandIn, sw, sw, sw, sw, sw, sb) \
    X(0x6830, StandIn, sw, sb) \
    X(0x6840, StandIn, sw, sw, sw, sw, sw) \
    X(0x6850, StandIn, sw, sb) \
    X(0x6880, SetMirror<9>, sb) \
    X(0x6b00, VecLocalDelta, sw, sw, sw, sw, sw) /* SCRIPT_OP_VEC_LOCAL_DELTA */ \
    X(0x6b02, VecScreenDelta, sw, sw, sw, sw) /* SCRIPT_OP_VEC_SCREEN_DELTA */ \
    X(0x6b05, VecDistance, sw, sw, sw) /* SCRIPT_OP_VEC_DISTANCE */ \
    X(0x6b07, VecScreenDistance, sw, sw, sw) /* SCRIPT_OP_VEC_SCREEN_DISTANCE */ \
    X(0x6b0a, VecPitchYaw, sw, sw, sw, sw) /* SCRIPT_OP_VEC_PITCH_YAW */ \
    X(0x6b0c, VecScreenAngle, sw, sw, sw) /* SCRIPT_OP_VEC_SCREEN_ANGLE */ \
    X(0x6b0f, VecActorQuadrant, sw, sw) /* SCRIPT_OP_VEC_ACTOR_QUADRANT */ \
    X(0x6c00, StandIn, sw, sw, w10, inv, w10) /* SCRIPT_OP_TRACE_ATTACH */ \
    X(0x6c04, StandIn, sw, sw) /* SCRIPT_OP_TRACE_ATTACH_KEEP */ \
    X(0x6c08, StandIn, sw) /* SCRIPT_OP_TRACE_DETACH */ \
    X(0x6c10, StandIn, sw, sw, sw, sw, sw) /* SCRIPT_OP_TRACE_ROTATE_BY */ \
    X(0x6c14, StandIn, sw, sw, sw, sw, sw) /* SCRIPT_OP_TRACE_ROTATE_TO */ \
    X(0x6c18, StandIn, sw, sw, sw, sw, sw, rate, sw) /* SCRIPT_OP_TRACE_ROTATE_BY_EASED */ \
    X(0x6c1c, StandIn, sw, sw, sw, sw, sw, rate, sw) /* SCRIPT_OP_TRACE_ROTATE_TO_EASED */ \
    X(0x6c20, StandIn, sw, sb) /* SCRIPT_OP_TRACE_ROTATION_ORDER */ \
    X(0x6c40, StandIn, sw, sw, rate, rate, rate) /* SCRIPT_OP_TRACE_SCALE_TO */ \
    X(0x6c44, StandIn, sw, sw, rate, rate, rate) /* SCRIPT_OP_TRACE_SCALE_BY */ \
    X(0x6c48, StandIn, sw, sw, rate, rate, rate, rate, sw) /* SCRIPT_OP_TRACE_SCALE_TO_EASED */ \
    X(0x6c4c, StandIn, sw, sw, rate, rate, rate, rate, sw) /* SCRIPT_OP_TRACE_SCALE_BY_EASED */ \
    X(0x6c60, StandIn, sw, sb) /* SCRIPT_OP_TRACE_FOLLOW_ROTATION */ \
    X(0x6c80, SetMirror<10>, sb) /* SCRIPT_OP_TRACE_MIRROR */ \
    X(0x6e00, TalkStart, t24, uw, sw) /* SCRIPT_OP_TALK_START */ \
    X(0x6e08, TalkStartForced, t24, uw, sw) /* SCRIPT_OP_TALK_START_FORCED */ \
    X(0x6e10, AnimeFileLoadWait, sb, uw) /* SCRIPT_OP_ANIME_FILE_LOAD_WAIT */ \
    X(0x6e12, AnimeFileLoad, sb, uw) /* SCRIPT_OP_ANIME_FILE_LOAD */ \
    X(0x6e16, AnimeFileWait, sb) /* SCRIPT_OP_ANIME_FILE_WAIT */ \
    X(0x6e18, AnimeFileRelease, sb) /* SCRIPT_OP_ANIME_FILE_RELEASE */ \
    X(0x6e20, TextLine) /* SCRIPT_OP_TEXT_LINE */ \
    X(0x6e24, TextClear) /* SCRIPT_OP_TEXT_CLEAR */ \
    X(0x6e28, WaitPress) /* SCRIPT_OP_WAIT_PRESS */ \
    X(0x6e2a, TextMessage, ud, uw) /* SCRIPT_OP_TEXT_MESSAGE */ \
    X(0x6e30, TextColour, sb, sb, sb, sb, sw) /* SCRIPT_OP_TEXT_COLOUR */ \
    X(0x6e32, TextScale, rate, rate, sw) /* SCRIPT_OP_TEXT_SCALE */ \
    X(0x6e33, TextPosition, sw, sw) /* SCRIPT_OP_TEXT_POSITION */ \
    X(0x6e34, TextShow, sb, sw) /* SCRIPT_OP_TEXT_SHOW */ \
    X(0x6e38, TextHide) /* SCRIPT_OP_TEXT_HIDE */ \
    X(0x6e40, SceneNop) /* SCRIPT_OP_SCENE_NOP_40 */ \
    X(0x6e50, BgLayerDepth, sb, sd) /* SCRIPT_OP_BG_LAYER_DEPTH */ \
    X(0x6e58, BgImageLoad, ub, uw) /* SCRIPT_OP_BG_IMAGE_LOAD */ \
    X(0x6e60, BgLayerColour, ub, sw, sw, sw, sw, sw) /* SCRIPT_OP_BG_LAYER_COLOUR */ \
    X(0x6e68, BgSlotShow, ub, sb) /* SCRIPT_OP_BG_SLOT_SHOW */ \
    X(0x6e70, BgShow, ub) /* SCRIPT_OP_BG_SHOW */ \
    X(0x6e80, WaitTalkAnime, sw) /* SCRIPT_OP_WAIT_TALK_ANIME */ \
    X(0x6e88, TalkAnimeRelease) /* SCRIPT_OP_TALK_ANIME_RELEASE */ \
    X(0x6e90, PortraitMove, sw, w10, w10, sw) /* SCRIPT_OP_PORTRAIT_MOVE */ \
    X(0x6e94, PortraitScale, sw, sw, sw, sw) /* SCRIPT_OP_PORTRAIT_SCALE */ \
    X(0x6e98, PortraitParams, sw, sw, sw, sw, sw) /* SCRIPT_OP_PORTRAIT_PARAMS */ \
    X(0x6ea0, SceneNop) /* SCRIPT_OP_SCENE_NOP_A0 */ \
    X(0x6ea8, TalkAnimeRelease) /* SCRIPT_OP_TALK_ANIME_RELEASE_2 */ \
    X(0x6eb0, UnitDamageRule, sw, sb, sw) /* SCRIPT_OP_UNIT_DAMAGE_RULE */ \
    X(0x6ec0, BaseLayout, sb) /* SCRIPT_OP_BASE_LAYOUT */ \
    X(0x6ed0, WaitAnimeTables) /* SCRIPT_OP_WAIT_ANIME_TABLES */ \
    X(0x7220, StandIn, ub, sw, sw) \
    X(0x7226, StandIn) \
    X(0x7228, StandIn, ub, ub) \
    X(0x7250, StandIn) \
    X(0x7254, StandIn) \
    X(0x7260, StandIn) \
    X(0x7264, StandIn) \
    X(0x7268, StandIn) \
    X(0x72d0, SetScales, w10, w10) \
    X(0x72d2, SetScaleSwitch, sb, sb) \
    X(0x72f0, SetAllMirrors, sb) \
    X(0x7800, StandIn, sw) /* SCRIPT_OP_OPEN_FACILITY */ \
    X(0x7804, StandIn) /* SCRIPT_OP_NOP_7804 */ \
    X(0x7805, StandIn) /* SCRIPT_OP_RELEASE_BATTLE_MODELS */ \
    X(0x7808, StandIn, sw, t24s) /* SCRIPT_OP_SYSTEM_CALL */ \
    X(0x7810, StandIn, sw, sw) /* SCRIPT_OP_LIFT_UNIT */ \
    X(0x7814, StandIn, sw) /* SCRIPT_OP_RELINK_TOWER */ \
    X(0x7818, StandIn) /* SCRIPT_OP_STATION_TO_ACTION_CELL */ \
    X(0x7820, StandIn, sb) /* SCRIPT_OP_GAME_MODE_TYPE */ \
    X(0x7830, StandIn, sd) /* SCRIPT_OP_PAY */ \
    X(0x7834, StandIn, sd) /* SCRIPT_OP_SET_MONEY */ \
    X(0x7838, StandIn, sw, sb) /* SCRIPT_OP_GIVE_ITEM_QUIET */ \
    X(0x783c, StandIn, sw, sw, sb) /* SCRIPT_OP_GIVE_ITEM */ \
    X(0x783e, StandIn, sb) /* SCRIPT_OP_TEST_ITEM_SPACE */ \
    X(0x7840, StandIn) /* SCRIPT_OP_SAVE_PARTY */ \
    X(0x7842, StandIn) /* SCRIPT_OP_RESTORE_PARTY */ \
    X(0x7850, StandIn, sw, sw) /* SCRIPT_OP_PARTY_JOIN */ \
    X(0x7852, StandIn, sw, sw, sd, sw, sw, sw, sw) /* SCRIPT_OP_PARTY_JOIN_EQUIPPED */ \
    X(0x7853, StandIn, sw) /* SCRIPT_OP_UNLOCK_CLASS */ \
    X(0x7854, StandIn, sw) /* SCRIPT_OP_PARTY_LEAVE */ \
    X(0x7858, StandIn, sw, t24, sb) /* SCRIPT_OP_UNIT_TALK_SCRIPT */ \
    X(0x785c, StandIn, sw, sw) /* SCRIPT_OP_UNIT_FIELD_VALUE */ \
    X(0x7860, StandIn, sb, sb, d10, d10, sd, sd, sd, sb, sb) /* SCRIPT_OP_ENV_LAYER_SETUP */ \
    X(0x7864, StandIn, sb, sb) /* SCRIPT_OP_ENV_LAYER_CONTROL */ \
    X(0x7870, StandIn, sw, sb) /* SCRIPT_OP_UNIT_ICON */ \
    X(0x7872, StandIn, sb) /* SCRIPT_OP_ALL_MARKERS */ \
    X(0x7874, StandIn, sb) /* SCRIPT_OP_MAP_TINT */ \
    X(0x7878, StandIn, sb) /* SCRIPT_OP_CELL_MARKERS */ \
    X(0x787c, StandIn, sb) /* SCRIPT_OP_FIELD_LOCK */ \
    X(0x7880, StandIn, sw) /* SCRIPT_OP_BG_GRADIENT_FADE */ \
    X(0x7882, StandIn, sb) /* SCRIPT_OP_BG_ENABLE */ \
    X(0x7884, StandIn, sw) /* SCRIPT_OP_BG_MODE */ \
    X(0x7888, StandIn, sb) /* SCRIPT_OP_DUNGEON_LIST_KIND */ \
    X(0x788a, StandIn, sb) /* SCRIPT_OP_HARD_MODE */ \
    X(0x788c, StandIn) /* SCRIPT_OP_FIELD_MODE_10 */ \
    X(0x788d, StandIn) /* SCRIPT_OP_FIELD_MODE_50 */ \
    X(0x788e, StandIn) /* SCRIPT_OP_FIELD_PUSH_220 */ \
    X(0x7890, StandIn) /* SCRIPT_OP_COUNT_KIND25_ITEMS */ \
    X(0x7892, StandIn, sb) /* SCRIPT_OP_UNLOCK_TROPHY */ \
    X(0x7894, StandIn) /* SCRIPT_OP_ROLL_SHOP_LEVEL */ \
    X(0x7896, StandIn, sb) /* SCRIPT_OP_BATTLE_START */ \
    X(0x7897, StandIn, sw, sb, sb) /* SCRIPT_OP_ACTOR_SHIP_PART */ \
    X(0x7898, StandIn, sb) /* SCRIPT_OP_SHIP_SLOT_OFF */ \
    X(0x789a, StandIn, sw) /* SCRIPT_OP_OBTAIN_SHIP_PART */ \
    X(0x789c, StandIn, sb) /* SCRIPT_OP_FLOOR_NOTICE */ \
    X(0x78a0, StandIn) /* SCRIPT_OP_ROLL_FLOOR */ \
    X(0x78a4, StandIn, sb) /* SCRIPT_OP_FIELD_PARTY_STEP */ \
    X(0x78a6, StandIn, sb) /* SCRIPT_OP_BASE_NOTICE */ \
    X(0x78a8, StandIn) /* SCRIPT_OP_GAME_RESET */ \
    X(0x78aa, StandIn, sb) /* SCRIPT_OP_MONEY_GAMBLE */ \
    X(0x78ac, StandIn, sb) /* SCRIPT_OP_FACILITY_NOTICE */ \
    X(0x78ad, StandIn) /* SCRIPT_OP_NOP_78AD */ \
    X(0x78ae, StandIn) /* SCRIPT_OP_WORLDMAP_TUTORIAL_START */ \
    X(0x78af, StandIn) /* SCRIPT_OP_WORLDMAP_TUTORIAL_END */ \
    X(0x78b0, StandIn) /* SCRIPT_OP_NOP_78B0 */ \
    X(0x78b4, StandIn, sw) /* SCRIPT_OP_NOP_78B4 */ \
    X(0x78b5, StandIn) /* SCRIPT_OP_TUTORIAL_SAVE_CHARA */ \
    X(0x78b6, StandIn) /* SCRIPT_OP_TUTORIAL_RESTORE_CHARA */ \
    X(0x78b7, StandIn) /* SCRIPT_OP_TUTORIAL_PARTY */ \
    X(0x78b8, StandIn) /* SCRIPT_OP_TUTORIAL_PARTY_END */ \
    X(0x78b9, StandIn, sw) /* SCRIPT_OP_REBUILD_CLASS_370 */ \
    X(0x78ba, StandIn, sw) /* SCRIPT_OP_CLASS_HP_FULL */ \
    X(0x78bb, StandIn, sw, sb, sw) /* SCRIPT_OP_CLASS_SLOT */ \
    X(0x78bc, StandIn, sw, sb, sd) /* SCRIPT_OP_CLASS_ADD_STAT */ \
    X(0x78c0, StandIn, sw) /* SCRIPT_OP_CLASS_HP_SP_FULL */ \
    X(0x78d0, StandIn, ub) /* SCRIPT_OP_ICON_VISIBLE */ \
    X(0x7c00, StandIn, sb) /* SCRIPT_OP_NOP_7C00 */ \
    X(0x7c10, StandIn, sb) /* SCRIPT_OP_BONUS_COUNTER */ \
    X(0x7c20, StandIn) /* SCRIPT_OP_TEST_FEES */ \
    X(0x7c28, StandIn, sb) /* SCRIPT_OP_PAY_FEE */ \
    X(0x7c30, StandIn) /* SCRIPT_OP_BATTLE_END_RECORDS */ \
    X(0x7c40, StandIn) /* SCRIPT_OP_NOP_7C40 */ \
    X(0x7c48, StandIn) /* SCRIPT_OP_NOP_7C48 */ \
    X(0x7c4b, StandIn) /* SCRIPT_OP_NOP_7C4B */ \
    X(0x8c00, SceneNop) /* SCRIPT_OP_NOP_8C00 */ \
    X(0x8c10, SceneNopByte, sb) /* SCRIPT_OP_NOP_8C10 */

// Has to equal both the number of entries above and the sum of the group counts below (17 + 6 + 11
// and so on up to 2 makes 482). A new command therefore means three edits: its entry in opcode
// order, this total and the count of its group. For example, another 0x28 command would raise the
// screen group from 24 to 25 and this to 483. Entries are counted, not handlers: End stands at
// both 0x0108 and 0x0118 and counts twice.
inline constexpr int kScriptCommandCount = 482;

// X(group byte, name, number of commands)
#define ZANT_SCRIPT_GROUP_LIST(X) \
    X(0x01, SCRIPT_GROUP_CONTROL, 17) \
    X(0x0a, SCRIPT_GROUP_WAIT, 6) \
    X(0x14, SCRIPT_GROUP_FLAG, 11) \
    X(0x1e, SCRIPT_GROUP_INPUT, 5) \
    X(0x28, SCRIPT_GROUP_SCREEN, 24) \
    X(0x32, SCRIPT_GROUP_CAMERA, 23) \
    X(0x37, SCRIPT_GROUP_LIGHT, 4) \
    X(0x3c, SCRIPT_GROUP_EFFECT, 55) \
    X(0x41, SCRIPT_GROUP_EFFECT_OBJECT, 6) \
    X(0x44, SCRIPT_GROUP_PARTICLE, 28) \
    X(0x46, SCRIPT_GROUP_SOUND, 29) \
    X(0x50, SCRIPT_GROUP_MAP, 12) \
    X(0x5a, SCRIPT_GROUP_CURSOR, 6) \
    X(0x64, SCRIPT_GROUP_CHARA_ACTION, 49) \
    X(0x65, SCRIPT_GROUP_CHARA_MOTION, 27) \
    X(0x66, SCRIPT_GROUP_MOVE_OBJECT, 27) \
    X(0x67, SCRIPT_GROUP_CHARA, 7) \
    X(0x68, SCRIPT_GROUP_CHARA_OBJECT, 8) \
    X(0x6b, SCRIPT_GROUP_VECTOR, 7) \
    X(0x6c, SCRIPT_GROUP_TRACE, 14) \
    X(0x6e, SCRIPT_GROUP_LOAD, 31) \
    X(0x72, SCRIPT_GROUP_BATTLE, 11) \
    X(0x78, SCRIPT_GROUP_SYSTEM, 65) \
    X(0x7c, SCRIPT_GROUP_PAYMENT, 8) \
    X(0x8c, SCRIPT_GROUP_NOP, 2)
