#pragma once
// The one-time offer table: a signed 32-bit row count, 4 bytes not read,
// then rows of 208 bytes (signed 64-bit price at 0, a 64-byte name at 8, the
// help text from 72 to the row's end). Each row can be bought once; its
// bought flag is a game-work byte behind the save icons' flags, room for 21
// rows. Main thread only.

#include <cstdint>

inline constexpr uint64_t kOneTimeOfferHeadSize = 8;
inline constexpr uint64_t kOneTimeOfferRowSize = 208;
inline constexpr int32_t kOneTimeOfferFlagRows = 21;
// The member the database start-up binds the table from, when the archive
// holds one.
inline constexpr const char* kOneTimeOfferMember = "onetimeoffer.dat";

struct stcOneTimeOfferTable {
    int32_t mCount = 0;
    const uint8_t* mRows = nullptr;
    void mClear() {
        mCount = 0;
        mRows = nullptr;
    }
};
extern stcOneTimeOfferTable g_OneTimeOfferTable;

// Binds the table to the bytes: the count is held to 0..min(the rows the
// bytes hold, 21) (a count past either is logged). A missing member leaves
// the table empty without a word (the table is optional); a member shorter
// than its head leaves it empty and is named on the error stream. True when
// the table took the buffer.
bool gBindOneTimeOfferTable(uint8_t* buffer, uint64_t size);

// Row i's fields (i within the bound count); 0 and "" outside.
int64_t gOneTimeOfferPrice(int32_t i);
// The name, at most 63 bytes, into out (64 bytes).
const char* gOneTimeOfferName(int32_t i, char out[64]);
// The help text, at most 135 bytes, into out (136 bytes).
const char* gOneTimeOfferHelp(int32_t i, char out[136]);
// The bought flag of row i (0 outside the game work's 21 rows).
uint8_t gIsOneTimeOfferBought(int32_t i);
void gSetOneTimeOfferBought(int32_t i);
