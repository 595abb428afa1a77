#pragma once
// The steps the system calls and the system and payment commands share: the
// centred notices, the item grants with their popups, the texts they show and
// the bounded text building. Main thread only.

#include <cstddef>
#include <cstdint>

class clsCharacter;
class clsScriptWork;
struct stcItemWork;

namespace Script::SystemCommon {

// The fixed colours of the notices, whatever the window skin.
extern const int32_t kNoticeBlue[4];
extern const int32_t kNoticeRed[4];

// The notice texts' buffers: 128 bytes, a part at most 126 characters.
inline constexpr size_t kNoticeTextSize = 128;
inline constexpr size_t kNoticePartMax = 126;

// Message `id` of the game texts; the empty text when there is none.
const char* Text(uint32_t id);
// The kept copy of message `id` from the script data's load.
const char* FixedText(uint32_t id);

// A centred window of automatic width: line 2 is left out with lines 1.
void Notice(int32_t y, int32_t lines, int32_t frames, const int32_t colour[4], const char* line1, const char* line2,
            int32_t delay);
void ItemPopup(int32_t y, int32_t frames, const int32_t colour[4], const char* text, const stcItemWork* item,
               int32_t delay);

// Appends `part` to the text in out[size]: a part longer than 126 bytes
// raises "max > len" and is cut to 126; the whole never leaves the buffer,
// and a cut never splits a character.
void AppendPart(char* out, size_t size, const char* part);
// A text of at most 62 bytes into a 64-byte name field; a longer one raises
// "max > len" and is cut between characters.
void CopyName(char (&field)[64], const char* text);

// Where an item grant put the item.
enum class ItemPlace { kBag, kWarehouse, kNowhere };
// The item created with the quality and put into the bag, else the
// warehouse. `created` reports the creation's answer (0 made, negative not).
ItemPlace CreateAndInsert(stcItemWork* item, int32_t itemId, int32_t quality, int32_t* created = nullptr);
// An item grant: created, inserted, then its popup (texts 10261 / 10262 in
// the skin's blue with sound effect 15, 50163 in the skin's red with sound
// effect 4 when both lists are full). With `delayedSound` the sound plays
// after the popup's delay.
ItemPlace GrantItem(int32_t itemId, int32_t quality, int32_t y, int32_t frames, int32_t delay, bool delayedSound);

// The battle unit behind a script actor id, or null.
clsCharacter* UnitOfActor(int32_t actor, clsScriptWork* work);
// The battle unit of an index 0-161 that is active, or null.
clsCharacter* ActiveUnit(int32_t index);

// Game-work values no layout places, kept in the 64 bytes at 3,274,064
// (block3274064) that no other rule reads: the signed floor-strength byte at
// +0, the map's item level (s16, 1-70) at +2, the shop-floor word (s16) at
// +4 and the current pirate crew byte at +6.
int32_t FloorStrength();
void SetFloorStrength(int32_t value);
int32_t MapItemLevel();
void SetMapItemLevel(int32_t level);
int32_t ShopFloorWord();
void SetShopFloorWord(int32_t value);
int32_t CurrentCrewByte();
void SetCurrentCrewByte(int32_t value);
// The name of the pirate.dat row whose id is the current crew byte (its
// text at 0, up to the id at 64); null when no row has the id.
const char* CurrentCrewName();

// The map's item level L = d / 3 + d + a draw below `spread` + (the random
// floor's level + 1) / 5, d the floor-strength byte, held to 1-70, stored,
// and the item table rolled at it.
void RollShopLevel(int32_t spread);

}  // namespace Script::SystemCommon
