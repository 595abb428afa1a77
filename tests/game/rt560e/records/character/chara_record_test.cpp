/*
 * Checks two whole-record operations of the character record byte by byte: assignment and
 * clearing. Both tests start from patterned bytes, run the operation and compare the outcome with
 * the saved-record fixture, either its list of exempt ranges or its image of an empty record.
 */
#include "game/rt560e/records/character/chara_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "tests/fixtures/game_work_writer.h"

namespace {

using fixtures::SavedRecord;
using fixtures::SavedRecordBytes;

void Fill(void* record, size_t size, uint8_t seed) {
    auto* bytes = static_cast<uint8_t*>(record);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
}

TEST(CharaRecord, CopyLeavesOnlyPaddingAndTheNoteTail) {
    static stcCharaRecord source;
    static stcCharaRecord target;
    // The pattern adds 7 per byte, so seeds 3 and 200 differ by 197 at every offset, and a byte
    // that the copy skips cannot match by luck.
    Fill(&source, sizeof source, 3);
    Fill(&target, sizeof target, 200);
    std::strcpy(source.note.mChars, "n");
    target = source;
    std::vector<std::pair<size_t, size_t>> exempt;
    fixtures::AddCopyExemptRanges(SavedRecord::kChara, reinterpret_cast<const uint8_t*>(&source), 0, &exempt);
    std::vector<bool> mayDiffer(sizeof source, false);
    for (auto [first, size] : exempt) {
        for (size_t i = first; i < first + size; ++i) mayDiffer[i] = true;
    }
    const auto* s = reinterpret_cast<const uint8_t*>(&source);
    const auto* t = reinterpret_cast<const uint8_t*>(&target);
    size_t wrong = 0;
    for (size_t i = 0; i < sizeof source; ++i) wrong += !mayDiffer[i] && t[i] != s[i];
    EXPECT_EQ(wrong, 0u);
    // A copy of every byte would also give no wrong ones; these two prove that exempt bytes really
    // are left out.
    EXPECT_NE(t[10237], s[10237]);
    EXPECT_NE(t[9088 + 2], s[9088 + 2]);
}

TEST(CharaRecord, ClearLeavesTheEmptyRecord) {
    static stcCharaRecord record;
    Fill(&record, sizeof record, 5);
    record.mClear();
    SavedRecordBytes empty(SavedRecord::kChara);
    for (size_t i = 0; i < 8; ++i) empty.set("relationRowId", static_cast<int64_t>(i + 1), i);
    empty.set("tempSlot", 255);
    // The item records of an empty character are all zero, no stored rank.
    for (size_t k = 0; k < 4; ++k) empty.bytes()[16 + 512 * k + 241] = 0;
    for (size_t k = 0; k < 2; ++k) empty.bytes()[5104 + 512 * k + 241] = 0;
    EXPECT_EQ(std::memcmp(&record, empty.bytes().data(), sizeof record), 0);
}

}  // namespace
