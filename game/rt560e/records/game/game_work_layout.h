#pragma once
// The field list of the game work: offset, type, name and dimensions of
// every member, padding included, in the order of the saved image.
//
// Offsets that other rules quote and that fall inside another field here are
// mapped to the field they mean: the party's character-number counter quoted
// at 3,227,768 (inside entries152) is charaNumberCounter at 3,203,192; the
// party's three member-id lists quoted at 2,151,704 (where the last charas2
// record begins) are the three uint16[64] lists nothing else reads, words82,
// words4136 and words1471148 (gGetMemberIdList, script/script_roster.h).

#define ZANT_GAME_WORK_FIELDS(F, P)                                  \
    F(0, uint32_t, version, )                                        \
    F(4, uint16_t, playHours, )                                      \
    F(6, uint8_t, playMinutes, )                                     \
    F(7, uint8_t, playSeconds, )                                     \
    F(8, uint8_t, playFrames, )                                      \
    F(9, char, leaderName, [64])                                     \
    P(73, 3)                                                         \
    F(76, int32_t, leaderLevel, )                                    \
    F(80, uint8_t, cycleCount, )                                     \
    F(81, uint8_t, storyState, )                                     \
    F(82, uint16_t, words82, [64])                                   \
    F(210, uint8_t, GameFlags, [2500])                               \
    F(2710, uint8_t, BattleFlags, [2][32])                           \
    F(2774, uint8_t, SubFlags, [1250])                               \
    F(4024, uint8_t, block4024, [64])                                \
    F(4088, int64_t, money, )                                        \
    F(4096, int64_t, totals4096, [5])                                \
    F(4136, uint16_t, words4136, [64])                               \
    F(4264, stcCharaRecord, roster, [64])                            \
    F(659624, uint8_t, block659624, [10496])                         \
    F(670120, stcGuestRecord, guests, [16])                          \
    F(835624, stcListedItemList, listedItemList, )                   \
    F(844208, uint8_t, g_TortureUseCount, )                                 \
    F(844209, uint8_t, g_TortureUseLimit, )                                 \
    P(844210, 2)                                                     \
    F(844212, stcMapRecord, currentMap, )                            \
    F(844376, stcMapRecord, mapRecords, [500])                       \
    F(926376, stcItemWork, g_ItemWorldItem, )                        \
    F(926888, stcItemWork, bag, [64])                                \
    F(959656, stcItemWork, warehouse, [999])                         \
    F(1471144, uint16_t, g_ItemListCounts, [2])                      \
    F(1471148, uint16_t, words1471148, [64])                         \
    F(1471276, int16_t, floorSeatCount, )                            \
    F(1471278, int16_t, floorFirstSeat, )                            \
    F(1471280, stcPlacedSeat, seats, [256])                          \
    F(1496880, int16_t, reservedPlaces, )                            \
    F(1496882, uint8_t, block1496882, [78])                          \
    F(1496960, stcItemWork, g_ItemOffers, [16])                      \
    F(1505152, stcItemHabit, g_HabitOffers, [16])                    \
    F(1505280, uint8_t, itemOfferCount, )                            \
    F(1505281, uint8_t, habitOfferCount, )                           \
    F(1505282, uint8_t, state1505282, [18])                          \
    F(1505300, int16_t, fieldState, [12])                            \
    F(1505324, int16_t, baseFieldPos, [5])                           \
    F(1505334, uint16_t, bonusGaugeFraction, )                       \
    F(1505336, uint16_t, bonusGaugeLevel, )                          \
    F(1505338, uint16_t, bonusGaugeWords, [2])                       \
    F(1505342, uint16_t, battleTurn, )                               \
    F(1505344, uint8_t, capturedSpecialUnits, )                      \
    F(1505345, uint8_t, state1505345, [7])                           \
    F(1505352, int64_t, battleMoney, )                               \
    F(1505360, uint16_t, battleEntryCounter, )                       \
    F(1505362, uint8_t, state1505362, [112])                         \
    F(1505474, uint16_t, shopItemCount, )                            \
    F(1505476, uint16_t, sharedSkillCount, )                         \
    F(1505478, int16_t, rosterCount, )                               \
    F(1505480, int16_t, tailGuestCount, )                            \
    F(1505482, int16_t, word1505482, )                               \
    F(1505484, int16_t, guestCount, )                                \
    F(1505486, int16_t, shipPartCount, )                             \
    F(1505488, int16_t, currentMapIndex, )                           \
    F(1505490, uint8_t, state1505490, [2])                           \
    F(1505492, uint16_t, ruleBits, )                                 \
    F(1505494, int16_t, g_CameraDistance, )                          \
    F(1505496, int16_t, g_CurrentBgmId, )                            \
    F(1505498, uint8_t, state1505498, [11])                          \
    F(1505509, uint8_t, g_MapType, )                                 \
    F(1505510, uint8_t, g_ExtraModeMultiplier, )                     \
    F(1505511, uint8_t, itemRankCap, )                               \
    F(1505512, uint8_t, g_ItemRankLevel, )                           \
    F(1505513, uint8_t, strengthLevel, )                             \
    F(1505514, uint8_t, state1505514, [54])                          \
    F(1505568, int8_t, optionBytes, [33])                            \
    F(1505601, uint8_t, state1505601, [177])                         \
    F(1505778, uint16_t, g_UnlockedClassCount, )                     \
    F(1505780, uint8_t, state1505780, [4])                           \
    F(1505784, int32_t, itemSortMode, )                              \
    F(1505788, uint8_t, state1505788, )                              \
    F(1505789, uint8_t, counter1505789, )                            \
    F(1505790, uint8_t, counter1505790, )                            \
    F(1505791, uint8_t, state1505791, )                              \
    F(1505792, uint16_t, gameWorkWords, [7])                         \
    F(1505806, uint8_t, state1505806, [8])                           \
    F(1505814, stcUnaligned<int32_t>, word1505814, )                 \
    F(1505818, uint8_t, state1505818, [306])                         \
    F(1506124, int32_t, enemyStatBoost, )                            \
    F(1506128, uint16_t, unlockWords, [64])                          \
    F(1506256, uint8_t, unlockBytes, [2])                            \
    F(1506258, uint8_t, state1506258, [166])                         \
    F(1506424, int16_t, word1506424, )                               \
    F(1506426, uint8_t, state1506426, [2])                           \
    F(1506428, uint8_t, reservedRect, [11])                          \
    F(1506439, uint8_t, state1506439, [100])                         \
    F(1506539, uint8_t, bytes1506539, [21])                          \
    F(1506560, int32_t, partyLimit, )                                \
    F(1506564, uint8_t, state1506564, [2])                           \
    F(1506566, uint16_t, randomFloorLevel, )                         \
    F(1506568, uint16_t, randomFloorWords, [5])                      \
    F(1506578, uint8_t, charas2Count, )                              \
    F(1506579, uint8_t, state1506579, [5])                           \
    F(1506584, stcCharaRecord, charas2, [64])                        \
    F(2161944, uint8_t, byte2161944, )                               \
    P(2161945, 7)                                                    \
    F(2161952, stcItemSet, itemSets, [20])                           \
    F(2202912, stcItemWork, items64, [64])                           \
    F(2235680, uint8_t, unlockByte, )                                \
    F(2235681, stcUnaligned<uint32_t>, throwValue, )                 \
    F(2235685, uint8_t, unlock2235685, )                             \
    F(2235686, stcUnaligned<uint32_t>, newClasses, [294])            \
    F(2236862, stcUnlockedClass, unlockedClasses, [294])             \
    F(2238038, uint8_t, unlock2238038, )                             \
    P(2238039, 1)                                                    \
    F(2238040, uint16_t, unlockWords2238040, [64])                   \
    F(2238168, uint8_t, encyclopediaFlag, )                          \
    F(2238169, uint8_t, encyclopediaBits, [2460])                    \
    P(2240629, 3)                                                    \
    F(2240632, uint8_t, encyclopediaRecords, [1360])                 \
    F(2241992, clsPirate, pirates, [3])                              \
    F(2719088, stcEditedMap, editedMaps, [3])                        \
    F(3203192, uint32_t, charaNumberCounter, )                       \
    P(3203196, 4)                                                    \
    F(3203200, int64_t, editPoints, )                                \
    F(3203208, uint8_t, block3203208, [200])                         \
    F(3203408, stcTownRecord, TownRecord, )                          \
    F(3206056, stcCharaRecord, fieldChara1, )                        \
    F(3216296, uint8_t, fieldChara1Byte, )                           \
    P(3216297, 3)                                                    \
    F(3216300, uint32_t, fieldChara1Word, )                          \
    F(3216304, uint8_t, fieldChara1Byte2, )                          \
    P(3216305, 7)                                                    \
    F(3216312, uint8_t, fieldChara1Value, [8])                       \
    F(3216320, stcText<56>, fieldChara1Text, )                       \
    F(3216376, stcGameWorkEntry152, entries152, [100])               \
    F(3231576, stcBaseLayout, baseLayout, )                          \
    F(3246012, uint8_t, shipBlock, [4800])                           \
    F(3250812, stcMinistryPosts, worldBlock, )                       \
    P(3253564, 4)                                                    \
    F(3253568, stcCharaRecord, fieldChara2, )                        \
    F(3263808, uint8_t, fieldChara2Byte, )                           \
    P(3263809, 3)                                                    \
    F(3263812, uint32_t, fieldChara2Word, )                          \
    F(3263816, stcCharaRecord, fieldChara3, )                        \
    F(3274056, uint8_t, fieldChara3Byte, )                           \
    P(3274057, 3)                                                    \
    F(3274060, uint32_t, fieldChara3Word, )                          \
    F(3274064, uint8_t, block3274064, [64])                          \
    F(3274128, uint16_t, word3274128, )                              \
    P(3274130, 2)                                                    \
    F(3274132, stcPlayRecords, playRecords, )                        \
    F(3274176, stcItemHabit, g_HabitStorage, [256])                  \
    F(3276224, uint8_t, counter3276224, )                            \
    P(3276225, 1)                                                    \
    F(3276226, uint16_t, words3276226, [62])                         \
    P(3276350, 2)                                                    \
    F(3276352, stcCharaRecord, spareChara, [1])                      \
    F(3286592, int16_t, spareCharaCount, )                           \
    P(3286594, 6)                                                    \
    F(3286600, int32_t, total3286600, )                              \
    P(3286604, 4)                                                    \
    F(3286608, uint8_t, block3286608, [5152])                        \
    F(3291760, stcGameWorkEntry128, entries128, [3])                 \
    F(3292144, uint8_t, block3292144, [4])                           \
    F(3292148, int32_t, followers, [10])                             \
    F(3292188, int32_t, followerSpawnCount, )                        \
    F(3292192, int32_t, followerCount, )                             \
    F(3292196, uint8_t, block3292196, [128])                         \
    F(3292324, stcVersion110Work, version110Block, )                 \
    F(3295460, uint8_t, reserveA, [1048576])                         \
    F(4344036, uint8_t, reserveB, [898240])                          \
    P(5242276, 4)
