#pragma once
// The records a save carries for the editors: the map editor's three stored
// maps, the town editor's town and the three pirate crews (the ship the
// player designed among them). Their readers hold every count to its array,
// so a damaged one cannot reach past it; but a map, town or crew whose
// counts lie outside their arrays was not written by the game, and taking
// it as it stands would play a map or a ship no one built. A loaded game
// refuses such a record alone, names it on standard error with the file and
// what is wrong, and keeps everything else.

#include <cstdint>

struct stcGameWork;

// Clears each stored map, town and crew of `work` that cannot be taken
// (a stored map to the editor's empty slot, the town to none stored, a crew
// to none), each named with `file` on standard error; the count refused.
int32_t gRefuseDamagedStoredRecords(stcGameWork* work, const char* file);
