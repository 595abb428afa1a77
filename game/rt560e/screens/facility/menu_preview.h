#pragma once
// The menu preview: a holder of one 2D animation player that shows an
// item's picture in a framed box beside a menu. Two holders exist, made
// together on first use: the main one (g_MenuPreview), which the status
// windows, the bag and the field menus share, and a second one for the
// assembly's item list. A screen that shows previews opens the main holder
// when it opens and closes it when it leaves; the holder keeps the last ten
// animation files it asked for loaded, so that a cursor moving back and
// forth over items does not read them again. Main thread only.

#include <cstdint>

class clsAnimPlayManager;
struct stcItemWork;

inline constexpr int32_t kMenuPreviewLoadedIds = 10;

struct stcMenuPreview {
    // Null while closed (or when the pool of players was exhausted).
    clsAnimPlayManager* mPlayer = nullptr;
    // The anime ids asked for from animation bank 0; 0 or less empty.
    int32_t mLoaded[kMenuPreviewLoadedIds] = {};
    // The loaded-id slot written last.
    int32_t mCursor = 0;
    // What the player shows: anime id and variant (-1 none).
    int32_t mShownId = -1;
    int32_t mShownVariant = -1;

    // Takes a player when it has none; the loaded ids and the cursor start
    // again.
    void mOpen();
    // Hides what the player shows; nothing without a player.
    void mClear();
    // The picture of the item in a frame at (x, y), w x h; an empty item,
    // or one without an item table row, hides it.
    void mShowItem(const stcItemWork* item, int32_t x, int32_t y, int32_t withMark, int32_t w, int32_t h);
    // Anime id A with variant V in a frame at (x, y), w x h, for display
    // kind K with mark M (-1 none); A 0 or 9100 hides it and draws no frame.
    void mShow(int32_t animeId, int32_t variant, int32_t x, int32_t y, int32_t kind, int32_t mark, int32_t w,
               int32_t h);
};

extern stcMenuPreview* g_MenuPreview;
extern stcMenuPreview* g_MenuPreview2;

// Makes both holders the first time; later calls do nothing.
void gMenuPreviewInit();
// Gives the holder's player back and releases the files it asked for; a
// holder without a player is left as it is.
void gMenuPreviewClose(stcMenuPreview* preview);
// The main holder made when needed and opened, and closed: what a screen
// that shows previews calls when it opens and when it leaves.
void gMenuPreviewOpen();
void gMenuPreviewClose();
