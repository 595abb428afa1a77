#pragma once
// The game work the unit screens, the character lists, the bag and
// warehouse, the roster order and the squad group screen are tested on: a
// roster of named characters (character numbers above 16 bits, so that the
// group table's low 16 bits matter), guests, a second list, a bag and a
// warehouse filled from fixture mitem.dat rows, and a squad group table. The
// menu starts in the state the test names; texts read "T<id>"; the sounds
// played are kept in order. Everything is put back afterwards.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/add/pc/field_menu_flow.h"
#include "game/rt560e/records/database/database_tables.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/records/game/game_work.h"
#include "game/rt560e/flows/script/script_manager.h"
#include "game/rt560e/rules/script/script_roster.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/ui_part.h"
#include "tests/fixtures/item_table_writer.h"
#include "tests/fixtures/talk_writer.h"
#include "tests/game/add/pc/pc_screen_fixture.h"
#include "tests/game/wrap/tisk/sound/game_sound_fixture.h"

namespace pc_test {

// The item kinds of the fixture table: used on a character (20), used here
// with a talk (24), a reward (31), and not usable here (3).
inline constexpr uint16_t kHerbId = 2001;       // kind 20
inline constexpr uint16_t kTalkItemId = 2311;   // kind 24, talk 2711000
inline constexpr uint16_t kMapItemId = 2700;    // kind 24, needs a target
inline constexpr uint16_t kSilentItemId = 2312; // kind 24, no talk has its key
inline constexpr uint16_t kRewardItemId = 2710; // kind 31
inline constexpr uint16_t kSwordId = 101;       // kind 3

class UnitScreenTest : public PcScreenTest {
protected:
    void SetUp() override {
        PcScreenTest::SetUp();
        sound.start({1, 2, 3, 4, 9});
        takeSounds();
        stcUiSources sources = gGetUiSources();
        savedSources = sources;
        sources.mGetText = [](int32_t id) -> const char* {
            static std::string texts[8];
            static int next = 0;
            std::string& text = texts[next++ % 8];
            text = "T" + std::to_string(id);
            return text.c_str();
        };
        gSetUiSources(sources);
        savedLanguage = gGetLanguageInfo()->mTextLanguage;
        gSetLanguageInfo(gGetLanguageInfo(), 0);
        items = fixtures::MakeItemTable({fixtures::ItemTableRow(kHerbId).kind(20).name("Herb"),
                                         fixtures::ItemTableRow(kTalkItemId).kind(24).name("Bell"),
                                         fixtures::ItemTableRow(kMapItemId).kind(24).name("Map"),
                                         fixtures::ItemTableRow(kSilentItemId).kind(24).name("Mute"),
                                         fixtures::ItemTableRow(kRewardItemId).kind(31).name("Box"),
                                         fixtures::ItemTableRow(kSwordId).kind(3).name("Sword")});
        ASSERT_TRUE(gBindDataBase(&g_ItemDat, items.data(), items.size(), "mitem.dat"));
        clearWork();
        g_FieldMenuState = {};
        g_FieldMenuChara = 0;
        gSetButtonHeld(g_DecideButton, false);
        gSetButtonHeld(6, false);
    }
    void TearDown() override {
        gSetButtonHeld(g_DecideButton, false);
        gSetButtonHeld(6, false);
        gResetScripts();
        script.mFreeData();
        clearWork();
        g_FieldMenuState = {};
        g_FieldMenuChara = 0;
        g_ItemDat.mClear();
        gSetLanguageInfo(gGetLanguageInfo(), savedLanguage);
        gSetUiSources(savedSources);
        sound.stop();
        PcScreenTest::TearDown();
    }

    static void clearWork() {
        for (stcCharaRecord& c : g_GameWork.roster) c.mClear();
        for (stcCharaRecord& c : g_GameWork.charas2) c.mClear();
        for (stcGuestRecord& g : g_GameWork.guests) g.chara.mClear();
        for (stcItemWork& item : g_GameWork.bag) item.mClear();
        for (stcItemWork& item : g_GameWork.warehouse) item.mClear();
        for (int32_t l = 0; l < kMemberIdListCount; ++l) std::memset(gGetMemberIdList(l), 0, 2 * kMemberIdListSize);
        g_GameWork.rosterCount = 0;
        g_GameWork.tailGuestCount = 0;
        g_GameWork.charas2Count = 0;
        g_GameWork.guestCount = 0;
        g_GameWork.g_ItemListCounts[0] = g_GameWork.g_ItemListCounts[1] = 0;
        g_GameWork.listedItemList.listedItemCount = 0;
    }

    // The character number of roster character i: above 16 bits, its low
    // half 101 + i.
    static int32_t Number(int32_t i) { return 0x30000 + 101 + i; }

    static void Chara(stcCharaRecord& c, const std::string& name, int32_t number, int32_t level) {
        c.mClear();
        c.mMarkInUse();
        std::snprintf(c.name, sizeof c.name, "%s", name.c_str());
        c.charaNumber = number;
        c.level = static_cast<int16_t>(level);
        c.stat[0] = 200;
        c.stat[1] = 50;
        c.hp = 100 + level;
        c.sp = 20;
    }
    static void setRoster(int32_t count) {
        for (int32_t i = 0; i < kRosterCapacity; ++i) {
            if (i < count) {
                Chara(g_GameWork.roster[i], "R" + std::to_string(i), Number(i), 10 + (i * 7) % 13);
                g_GameWork.roster[i].byte4448 = static_cast<uint8_t>(i);
            } else {
                g_GameWork.roster[i].mClear();
            }
        }
        g_GameWork.rosterCount = static_cast<int16_t>(count);
    }
    static void setGuests(int32_t count) {
        for (int32_t i = 0; i < count; ++i) Chara(g_GameWork.guests[i].chara, "G" + std::to_string(i), 900 + i, 5);
        g_GameWork.guestCount = static_cast<int16_t>(count);
    }
    static void setSecondList(int32_t count) {
        for (int32_t i = 0; i < count; ++i) Chara(g_GameWork.charas2[i], "S" + std::to_string(i), 700 + i, 5);
        g_GameWork.charas2Count = static_cast<uint8_t>(count);
    }
    // Every bag and warehouse entry holds an item of the fixture table.
    static void fillItems() {
        static constexpr uint16_t kIds[] = {kSwordId, kHerbId, kTalkItemId, kRewardItemId};
        for (int32_t i = 0; i < 64; ++i) ASSERT_EQ(g_GameWork.bag[i].mCreate(kIds[i % 4], 0, 0), 0);
        for (int32_t i = 0; i < 999; ++i) ASSERT_EQ(g_GameWork.warehouse[i].mCreate(kIds[(i * 7) % 4], 0, 0), 0);
        g_GameWork.g_ItemListCounts[0] = 64;
        g_GameWork.g_ItemListCounts[1] = 999;
    }
    static void putItem(int32_t list, int32_t index, uint16_t id) {
        stcItemWork& item = list == 0 ? g_GameWork.bag[index] : g_GameWork.warehouse[index];
        if (id == 0) {
            item.mClear();
        } else {
            ASSERT_EQ(item.mCreate(id, 0, 0), 0);
        }
        uint16_t used = 0;
        const stcItemWork* items = list == 0 ? g_GameWork.bag : g_GameWork.warehouse;
        for (int32_t i = 0; i < (list == 0 ? 64 : 999); ++i) used += items[i].itemId != 0;
        g_GameWork.g_ItemListCounts[list] = used;
    }
    // Group g as the table stores it (the low 16 bits of the numbers).
    static void setGroup(int32_t g, const std::vector<int32_t>& rosterIndices) {
        uint16_t* list = gGetMemberIdList(g);
        std::memset(list, 0, 2 * kMemberIdListSize);
        for (size_t i = 0; i < rosterIndices.size(); ++i) list[i] = static_cast<uint16_t>(Number(rosterIndices[i]));
    }
    static std::vector<uint16_t> group(int32_t g) {
        const uint16_t* list = gGetMemberIdList(g);
        return std::vector<uint16_t>(list, list + kMemberIdListSize);
    }
    // The roster's names in order.
    static std::vector<std::string> names() {
        std::vector<std::string> out;
        for (int32_t i = 0; i < g_GameWork.rosterCount; ++i) out.push_back(g_GameWork.roster[i].name);
        return out;
    }
    // Talks with the given keys load through the manager's own path.
    static void loadTalks(const std::vector<int32_t>& keys) {
        std::vector<fixtures::TalkRecord> talks;
        for (int32_t key : keys) {
            fixtures::TalkRecord talk;
            talk.keyA = key;
            talk.code = fixtures::TalkStream().Line("AB").EndWait().End().Bytes();
            talks.push_back(talk);
        }
        const std::vector<uint8_t> talk = fixtures::WriteTalkDat(talks);
        static const uint8_t kNoScripts[8] = {};
        ASSERT_TRUE(script.mAllocData(static_cast<int32_t>(sizeof kNoScripts), static_cast<int32_t>(talk.size())));
        std::memcpy(script.mScriptData, kNoScripts, sizeof kNoScripts);
        std::memcpy(script.mTalkData, talk.data(), talk.size());
        script.mLoadData();
    }

    // The sounds since the last call.
    std::vector<int32_t> takeSounds() { return gamesound::EffectSound::takeStarted(); }

    // One frame with a button newly pressed (-1 none).
    void pressFrame(int32_t button = -1) {
        if (button >= 0) press(button);
        poll();
    }

    gamesound::EffectSound sound;
    stcUiSources savedSources{};
    uint32_t savedLanguage = 0;
    std::vector<uint8_t> items;
};

}  // namespace pc_test
