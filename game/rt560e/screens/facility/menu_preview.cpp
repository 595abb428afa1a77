#include "game/rt560e/screens/facility/menu_preview.h"

#include "anm/anm_play.h"
#include "anm/tovanm.h"
#include "game/rt560e/records/character/item_work.h"
#include "game/rt560e/kit/system/loadanimetable/loadanimetable.h"
#include "game/rt560e/kit/system/window_kit.h"

stcMenuPreview* g_MenuPreview = nullptr;
stcMenuPreview* g_MenuPreview2 = nullptr;

namespace {

constexpr int32_t kNoPreviewId = 9100;
// The part a display kind (mod 10) overrides: kinds 8 and 9 have none.
constexpr int32_t kPreviewParts[8] = {10, 11, 12, 13, 14, 15, 16, 21};

void PreviewHide(clsAnimPlayManager* player) {
    if (player == nullptr) return;
    player->mSetVisible(0);
    player->mApplyVisible();
}

stcAnimeTableBank* PreviewBank() { return gGetAnimeTableBank(0); }

// The bank gave up on the file (no archive holds it, or it is damaged).
bool PreviewLoadFailed(const stcAnimeTableBank* bank, int32_t animeId) {
    if (bank == nullptr) return false;
    const int32_t slot = bank->mFindSlot(static_cast<uint16_t>(animeId));
    return slot >= 0 && bank->mSlots[slot].mState == kAnimeSlotFailed;
}

}  // namespace

void gMenuPreviewInit() {
    static stcMenuPreview holders[2];
    g_MenuPreview = &holders[0];
    g_MenuPreview2 = &holders[1];
}

void stcMenuPreview::mOpen() {
    if (mPlayer == nullptr) mPlayer = anmCreatePlayManager();
    for (int32_t& id : mLoaded) id = 0;
    mCursor = 0;
    mShownId = -1;
    mShownVariant = -1;
}

void gMenuPreviewClose(stcMenuPreview* preview) {
    if (preview == nullptr || preview->mPlayer == nullptr) return;
    anmReleasePlayManager(preview->mPlayer);
    preview->mPlayer = nullptr;
    for (int32_t& id : preview->mLoaded) {
        if (id > 0) {
            if (stcAnimeTableBank* bank = PreviewBank()) bank->mReleaseById(static_cast<uint16_t>(id));
        }
        id = 0;
    }
    preview->mShownId = -1;
    preview->mShownVariant = -1;
}

void gMenuPreviewOpen() {
    if (g_MenuPreview == nullptr) gMenuPreviewInit();
    g_MenuPreview->mOpen();
}

void gMenuPreviewClose() { gMenuPreviewClose(g_MenuPreview); }

void stcMenuPreview::mClear() { PreviewHide(mPlayer); }

void stcMenuPreview::mShowItem(const stcItemWork* item, int32_t x, int32_t y, int32_t withMark, int32_t w,
                               int32_t h) {
    if (item == nullptr || item->itemId == 0 || gFindItemRow(item->itemId) == nullptr) {
        PreviewHide(mPlayer);
        return;
    }
    // The item's kind byte serves as its display kind; its mark byte holds
    // the mark plus one (0: none), so a fresh record shows none.
    const int32_t mark = withMark != 0 ? int32_t{item->tail[kItemPreviewMarkByte]} - 1 : -1;
    mShow(item->mGetIconId(), item->mGetRank(), x, y, item->kind, mark, w, h);
}

void stcMenuPreview::mShow(int32_t animeId, int32_t variant, int32_t x, int32_t y, int32_t kind, int32_t mark,
                           int32_t w, int32_t h) {
    if (animeId <= 0 || animeId == kNoPreviewId || animeId > 0xFFFF || mPlayer == nullptr) {
        PreviewHide(mPlayer);
        return;
    }
    gDrawWindowFrame(x, y, 34, w, h, 7);
    clsAnimPlayManager* player = mPlayer;
    if (mShownId != animeId || mShownVariant != variant) {
        bool loaded = false;
        for (int32_t id : mLoaded) loaded = loaded || id == animeId;
        stcAnimeTableBank* bank = PreviewBank();
        if (!loaded) {
            mCursor = (mCursor + 1) % kMenuPreviewLoadedIds;
            if (bank != nullptr && mLoaded[mCursor] > 0) bank->mReleaseById(static_cast<uint16_t>(mLoaded[mCursor]));
            if (bank != nullptr) bank->mRequestAndWait(static_cast<uint16_t>(animeId), 1, 0);
            mLoaded[mCursor] = animeId;
        }
        // A file that could not be loaded shows nothing; the ring keeps its
        // id, so it is not asked for again until its slot is reused.
        if (PreviewLoadFailed(bank, animeId)) {
            PreviewHide(player);
            mShownId = -1;
            mShownVariant = -1;
            return;
        }
        const uint8_t v = static_cast<uint8_t>(variant);
        // The picture takes only its own kind's part override: one that an
        // earlier picture of another kind left would show that picture's
        // part in this one, from a file the ring may since have released.
        for (int32_t index = 1; index <= 8; ++index) player->parts[index] = {0, 0, 0, -1, -1};
        player->mSetAnimation(animeId, 1, v, 255);
        player->screenMode = 1;
        const float scale = player->mGetScaleFactor() * 0.5f;
        player->mSetScale(scale, scale, 0);
        player->mSetMode(7);
        player->mSetRotation(kind == 5 ? 0.0f : -45.0f, 0.0f, 0.0f, 0);
        player->mPlay(0);
        const int32_t k = ((kind % 10) + 10) % 10;
        if (k < 8) {
            const int32_t part = kPreviewParts[k];
            player->mSetPartOverride(k + 1, part, animeId);
            player->mSetPartShown(part, 1);
            player->mSetVariant(v, 255, part);
        }
        mShownId = animeId;
        mShownVariant = variant;
    }
    int32_t dx = 0, dy = 0;
    switch (kind) {
        case 2: dx = 4; dy = 8; break;
        case 3: dx = 12; dy = 16; break;
        case 4: dy = 16; break;
        case 1:
        case 6:
        case 7: dy = 8; break;
        default: break;
    }
    if (animeId == 3529) dx += 12;
    if (animeId == 4370 || animeId == 4371) {
        dx += 5;
        dy -= 5;
    }
    if (animeId == 4372 || animeId == 4373) {
        dx += 14;
        dy -= 9;
    }
    player->mSetPositionXYZ(static_cast<float>(x + w / 2 + dx), static_cast<float>(y + h / 2 + dy), 20.0f, 0);
    gDrawMarkIcon(x + 10, y + h - 37, 20, 34, 31, mark);
    player->mSetVisible(1);
    player->mApplyVisible();
}
