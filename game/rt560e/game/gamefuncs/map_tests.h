#pragma once
// The game flow's availability tests of maps by id, which the dungeon list,
// the squad's stage list and the per-area map counts read. Each is built
// from the content tables, the extra-chapter rule, the class unlock rows and
// the game work's listed-item list. Main thread only.

#include <cstdint>

struct stcGameWork;

// The map-unlock test. A map of area 40 with a content-map row needs every
// id of that row (up to six; empty slots need nothing) registered in the
// game work's id list; an area-40 map without a row and every other map
// pass. A map whose content-map row the content level withholds fails too.
bool gIsMapContentUnlocked(int32_t mapId);
// The extra chapters' and post-game areas' rule (gIsExtraMapOpen).
bool gIsMapOpenByExtraChapter(int32_t mapId);
// A map that an open-map row lists while the content level withholds that
// row stays off the area list (the stage list does not ask).
bool gIsMapHiddenFromAreaList(int32_t mapId);
// Entry: the roster has room for the characters the map's class unlock
// rows would add (gCheckRosterRoomForMap; true without such rows).
bool gCanEnterMap(int32_t mapId);
// The map notes are the game work's listed-item list: the entries of an
// area and kind (gCountListedItemsOfArea), and whether the map has one.
int32_t gCountAreaMapNotes(int32_t area, int32_t kind);
bool gIsMapNoted(int32_t mapId);
// Counts of the first 400 map records that are active, hold non-zero values
// 56 and 48 and pass the map-unlock test: those of the area (value 56 outside
// 5301-5599), and those outside areas 40 and 80.
int32_t gCountMapRecordsOfArea(const stcGameWork* work, int32_t area);
int32_t gCountMapRecordsOutside40And80(const stcGameWork* work);
