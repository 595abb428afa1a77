// The name-entry screen driven through gRunNameEntry with the program's game
// buttons, over a font of fixed advances (ASCII 12 px, the half-width space
// 6 px, every other character 24 px) and the character pages of the text
// language: the editing rule at the caret, the padding past the end, full
// texts, empty cells and the 63-byte edge; the kanji pages; the Hangul
// syllables composed from jamo; the title entry of the base.

#include "game/rt560e/screens/menu/name_entry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/rt560e/records/character/chara_record.h"
#include "game/rt560e/records/database/basedatabase.h"
#include "game/rt560e/records/game/game_flags.h"
#include "game/rt560e/kit/system/language_info.h"
#include "game/rt560e/kit/system/name_entry_tables.h"
#include "game/rt560e/kit/system/sound_changes.h"
#include "game/rt560e/kit/system/text_core.h"
#include "tests/fixtures/database_rows.h"
#include "tests/fixtures/database_writer.h"
#include "tests/fixtures/fixed_width_font.h"
#include "tests/game/rt560e/field/cursor/cursor_scene.h"
#include "tests/game/rt560e/records/table_fixture.h"

namespace name_entry_test {

// Button numbers as gRunNameEntry reads them. The tests below also press 14 for the next page, 3
// for up and 1 for down, written as plain numbers.
constexpr int32_t kDecide = 8;
constexpr int32_t kCancel = 7;
constexpr int32_t kDelete = 6;
constexpr int32_t kDefault = 12;
// OK sits in a row of its own below the cells. Tests put the cursor there through mRow, and a text
// that reaches its limit sends it there by itself.
constexpr int32_t kOk = kNameEntryButtonRow;

// Sound numbers in the order they were played. SetUp does not empty the log, so a test clears it
// just before the step it checks. In the checks below, 1 goes with an accepted pick and 4 with a
// refusal.
std::vector<int32_t> g_Sounds;
void LogSound(int32_t number) { g_Sounds.push_back(number); }

class NameEntry : public ::testing::Test {
protected:
    // The language comes last because setting it also builds the character pages. The font in use
    // before is kept in saved, so that TearDown can put it back.
    void SetUp() override {
        cursortest::InstallFakeServices();
        saved = gGetTextFont();
        gSetTextFont(&font);
        text = fixtures::MakeGameStringFile({{10001, 0, "OK"},
                                             {10069, 0, "Cancel"},
                                             {60107, 0, "%s the Bold"},
                                             {60116, 0, "Sir %s"},
                                             {600019, 0, "\xE3\x80\x80"}});
        gLoadGameText(text.data(), text.size());
        gClearGameFlags();
        gSetSePlayedHook(LogSound);
        language(0);
    }
    // The sound hook goes first, and the texts are released while the buffer they were loaded from
    // still exists. The language returns to 0 because the kanji and jamo tests change it.
    void TearDown() override {
        gSetSePlayedHook(nullptr);
        g_GameText.mRelease();
        gSetTextFont(saved);
        language(0);
        gClearGameFlags();
        cursortest::ReleaseButtons();
        cursortest::RemoveFakeServices();
    }
    // Sets the language and rebuilds the character pages in one step. Setting the language alone
    // would leave the pages of the previous one in place, and the cell numbers used by the tests
    // would point at the wrong characters.
    static void language(uint32_t l) {
        gSetLanguageInfo(gGetLanguageInfo(), l);
        gMakeNameEntryTables();
    }
    // One frame with the buttons newly pressed.
    static int32_t frame(std::map<int32_t, int32_t> pressed = {}) {
        // The press lasts for this one call. The buttons are released before returning, so two
        // calls with the same button count as two separate presses.
        cursortest::SetButtons({}, pressed);
        const int32_t result = gRunNameEntry();
        cursortest::ReleaseButtons();
        return result;
    }
    // Picks cell k of the current page.
    static int32_t pick(int32_t k) {
        // A page is 15 cells wide, so cell 87 is row 5, column 12. The cursor is placed directly,
        // without moving it there by buttons, which also takes it off the OK row if an earlier
        // pick sent it there.
        g_NameEntry.mRow = k / 15;
        g_NameEntry.mColumn = k % 15;
        return frame({{kDecide, 2}});
    }
    fixtures::FixedWidthFont font;
    clsTextFont* saved = nullptr;
    std::vector<uint8_t> text;
};

// English page 0: A-Z in cells 0-25, spaces 26-29, a-z 30-55, spaces 56-59,
// digits 60-69, spaces 70-86, cells 87-89 empty.
int32_t CellOf(char c) {
    // 'C' gives cell 2 and 'x' gives 30 + 23 = 53. Any character other than a letter gives 87, the
    // first empty cell, and not its own cell, so digits and spaces need their cell number written
    // out.
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return 30 + c - 'a';
    return 87;
}

// Each case puts text and caret straight into the screen, picks one cell and checks text, caret,
// cursor row and sound. Inside the text a pick replaces the character under the caret. Past the
// end the gap is filled with full-width spaces first: "AB" with the caret at 4 gets two of them,
// then C, and the caret goes to 5.
TEST_F(NameEntry, PicksAtTheCaretByTheEditingRule) {
    const std::string a19(19, 'A');
    const std::string a20(20, 'A');
    const std::string a62(62, 'a');
    const std::string a63(63, 'a');
    const std::string pad = "\xE3\x80\x80";
    const struct {
        const char* name;
        uint8_t kind;
        std::string text;
        // Counts characters, not bytes: the two padding spaces take six bytes but move the
        // position by two.
        int32_t caret;
        int32_t cell;
        std::string expectText;
        int32_t expectCaret;
        // Whether the pick sends the cursor to OK. That happens when the caret ends up after the
        // last character of a text at its limit; overwriting inside a full text leaves the cursor
        // on its cell.
        bool toOk;
        int32_t sound;
    } cases[] = {
        {"append", kNameEntryItemName, "AB", 2, CellOf('C'), "ABC", 3, false, 1},
        {"overwrite under the caret", kNameEntryItemName, "ABC", 1, CellOf('x'), "AxC", 2, false, 1},
        {"pad past the end", kNameEntryItemName, "AB", 4, CellOf('C'), "AB" + pad + pad + "C", 5, false, 1},
        {"empty cell removes", kNameEntryItemName, "ABC", 1, 87, "AC", 2, false, 1},
        {"blank cell is a space", kNameEntryItemName, "AB", 2, 26, "AB ", 3, false, 1},
        {"reach the limit", kNameEntryItemName, a19, 19, CellOf('B'), a19 + "B", 20, true, 1},
        {"full at the end", kNameEntryItemName, a20, 20, CellOf('B'), a19 + "B", 20, true, 1},
        {"full inside", kNameEntryItemName, a20, 5, CellOf('B'), std::string(5, 'A') + "B" + std::string(14, 'A'), 6,
         false, 1},
        {"63 bytes", kNameEntryBattleText, a62, 62, CellOf('b'), a62 + "b", 63, false, 1},
        {"a 64th byte is refused", kNameEntryBattleText, a63, 63, CellOf('b'), a63, 63, false, 4},
        {"short name in cells", kNameEntryShortName, "ABCDEFGHIJKLMNOPQRS", 19, CellOf('T'), "ABCDEFGHIJKLMNOPQRST",
         20, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting sets the screen up for its own kind with an empty text, so kind, limit, text
        // and caret must be written after this call.
        gStartNameEntry(0, "");
        g_NameEntry.mKind = c.kind;
        // The limits have different units. 240 is a width in pixels, reached by 20 letters of 12
        // px. The short name's 10 counts full-width cells, so 20 letters at half a cell each fill
        // it. Under the battle text's 32, a text of 63 letters is stopped by the byte limit first.
        g_NameEntry.mLimit = c.kind == kNameEntryBattleText ? 32 : c.kind == kNameEntryShortName ? 10 : 240;
        // Clearing the whole buffer supplies the terminator, because the copy below brings the
        // characters without one.
        std::memset(g_NameEntry.mText, 0, sizeof g_NameEntry.mText);
        std::memcpy(g_NameEntry.mText, c.text.data(), c.text.size());
        g_NameEntry.mCaret = c.caret;
        g_Sounds.clear();
        // The screen stays open even when the pick is refused or fills the text; closing takes a
        // separate press.
        EXPECT_EQ(pick(c.cell), kNameEntryOpen);
        EXPECT_EQ(std::string(g_NameEntry.mText), c.expectText);
        EXPECT_EQ(g_NameEntry.mCaret, c.expectCaret);
        EXPECT_EQ(g_NameEntry.mRow == kOk, c.toOk);
        // Comparing the whole log also fails on a second sound, not just on a wrong one.
        EXPECT_EQ(g_Sounds, std::vector<int32_t>{c.sound});
    }
}

TEST_F(NameEntry, DeleteDecideCancelAndTheDefaultText) {
    gStartNameEntry(0, "ABC");
    // The argument 1 puts the caret behind the last character, at 3 for "ABC"; it is not a
    // position.
    gSetNameEntryCaret(1);
    EXPECT_EQ(g_NameEntry.mCaret, 3);
    g_NameEntry.mCaret = 0;
    frame({{kDelete, 2}});
    EXPECT_STREQ(g_NameEntry.mText, "BC") << "at caret 0 the first character goes";
    // Position 5 lies three past the end of "BC". Delete steps the caret back to 4 and has no
    // character to remove.
    g_NameEntry.mCaret = 5;
    frame({{kDelete, 2}});
    EXPECT_STREQ(g_NameEntry.mText, "BC") << "past the end the caret only moves";
    EXPECT_EQ(g_NameEntry.mCaret, 4);

    // An item without a table row keeps its text, and says so.
    g_Sounds.clear();
    frame({{kDefault, 2}});
    EXPECT_STREQ(g_NameEntry.mText, "BC");
    EXPECT_EQ(g_Sounds, std::vector<int32_t>{4});
    // A character name without a name list does the same.
    gStartCharaNameEntry(0, "Zed");
    g_Sounds.clear();
    frame({{kDefault, 2}});
    EXPECT_STREQ(g_NameEntry.mText, "Zed");
    EXPECT_EQ(g_Sounds, std::vector<int32_t>{4});

    // The result belongs to the frame that was run. The screen keeps its state after a decision,
    // so the cancel below needs no new start.
    g_NameEntry.mRow = kOk;
    EXPECT_EQ(frame({{kDecide, 2}}), kNameEntryDecided);
    EXPECT_EQ(frame({{kCancel, 2}}), kNameEntryCancelled);
    // Up from row 0 lands on the OK label, down from it on row 0.
    g_NameEntry.mRow = 0;
    g_NameEntry.mColumn = 7;
    // The OK row has no columns to keep, so the column falls from 7 to 0 and going down again
    // arrives at the first cell of row 0.
    frame({{3, 2}});
    EXPECT_EQ(g_NameEntry.mRow, kOk);
    EXPECT_EQ(g_NameEntry.mColumn, 0);
    frame({{1, 2}});
    EXPECT_EQ(g_NameEntry.mRow, 0);
}

// The default-text button of a character's name draws from the name list
// its class row names (char.dat byte 658; 13 takes list 2 or 3 at even
// chance); a class without a row, a byte that names no list or a list
// without names keeps the text and refuses.
TEST_F(NameEntry, TheCharacterNameComesFromItsClassesNameList) {
    // A row with just the id and the byte that selects the name list; the other fields keep the
    // defaults of the fixture.
    const auto classRow = [](uint16_t classId, uint8_t kindCode) {
        fixtures::CreationClassFields f;
        f.classId = classId;
        f.kindCode = kindCode;
        return fixtures::CreationClassRow(f);
    };
    // Class 1060 is left out on purpose, for the case of a class without a row. The local objects
    // keep both tables bound until the test ends.
    const game_test::BoundTable<clsDataBase<stcCharacterDat>> classes(
        &g_CharacterDat, fixtures::MakePlainMember({classRow(1010, 11), classRow(1020, 22), classRow(1030, 13),
                                                    classRow(1040, 5), classRow(1050, 12)}));
    // Lists 0, 2 and 3 hold one name each, list 1 none; the rare list too.
    const game_test::BoundTable<clsMultiInplicativeUnitedData<char, 5>> names(
        &g_MultiInplicativeUnitedData,
        fixtures::MakeNameMember({{0}, {}, {4}, {8}, {12}}, std::string("Ann\0Cyd\0Dee\0Rex\0", 16)));
    // A drawing case takes a number for the rare list first (999 misses it, 0 hits it), then one
    // for the name within the list. Kind 13 draws once more before both. For class 1030, 49 is
    // below 50 and selects list 3, 999 passes the rare list by, and 0 takes the first name, "Dee"
    // at offset 8.
    struct Case {
        int32_t classId;
        // The list without names uses one draw, because the rare list is tried before the empty
        // list is noticed. A class without a row or with an unknown byte uses none.
        std::vector<int32_t> draws;  // gRand's answers in turn
        const char* text;
        int32_t sound;
    };
    const Case cases[] = {
        {1010, {999, 0}, "Ann", 1},
        {1020, {999, 0}, "Dee", 1},
        {1030, {49, 999, 0}, "Dee", 1},  // below 50: list 3
        {1030, {50, 999, 0}, "Cyd", 1},  // list 2
        {1010, {0, 0}, "Rex", 1},        // the rare list first
        {1040, {}, "Zed", 4},            // a byte of no list
        {1050, {999}, "Zed", 4},         // a list without names
        {1060, {}, "Zed", 4},            // no row
    };
    for (const Case& c : cases) {
        gStartCharaNameEntry(c.classId, "Zed");
        g_Sounds.clear();
        {
            // The inner block ends the scripted draws before the checks and before the next case
            // brings its own.
            const game_test::ScopedRandScript draws(c.draws);
            frame({{kDefault, 2}});
        }
        EXPECT_STREQ(g_NameEntry.mText, c.text) << "class " << c.classId;
        EXPECT_EQ(g_Sounds, std::vector<int32_t>{c.sound}) << "class " << c.classId;
    }
}

TEST_F(NameEntry, RosterNamesFillTheirFormatTextAsData) {
    // One roster member leaves one possible name, so this test needs no scripted draws.
    g_GameWork.rosterCount = 1;
    std::strcpy(g_GameWork.roster[0].name, "Alexandrina-Long");
    gStartRosterNameEntry();
    frame({{kDefault, 2}});
    // "Alexandrina-Long" has 16 bytes; the first 12 end with the hyphen, and the rest of the
    // format text follows them.
    EXPECT_STREQ(g_NameEntry.mText, "Alexandrina- the Bold") << "the name cut to 12 bytes";
    EXPECT_EQ(g_NameEntry.mRow, kOk);
    gStartShortNameEntry();
    frame({{kDefault, 2}});
    EXPECT_STREQ(g_NameEntry.mText, "Sir Alexandrina-");
    // g_GameWork is global and TearDown does not reset it, so the member is removed here to keep
    // it out of later tests.
    g_GameWork.rosterCount = 0;
    g_GameWork.roster[0].mClear();
}

// A text that is too long is cut before the character that would cross the byte limit, so no
// partial UTF-8 sequence is left at the end. The single text holds up to 62 bytes here and an
// editor line up to 126.
TEST_F(NameEntry, SettersCutAtACharacterWithinTheirBytes) {
    std::string longText;
    for (int32_t i = 0; i < 30; ++i) longText += "\xC3\xA9";  // 60 bytes
    longText += "\xE3\x81\x82";                                 // 63 bytes
    gSetNameEntryText(longText.c_str());
    EXPECT_EQ(std::strlen(g_NameEntry.mText), 60u) << "the 3-byte character does not fit in 62";
    const std::string line(200, 'x');
    // The third line is passed as null and must come out empty.
    gSetNameEntryEditorLines(line.c_str(), "b", nullptr);
    EXPECT_EQ(std::strlen(g_NameEntry.mEditorLines[0]), 126u);
    EXPECT_STREQ(g_NameEntry.mEditorLines[1], "b");
    EXPECT_STREQ(g_NameEntry.mEditorLines[2], "");
}

TEST_F(NameEntry, LineKindsTypeIntoTheCurrentLine) {
    gStartEditorLinesEntry();
    gSetNameEntryEditorLines("", "", "");
    for (int32_t i = 0; i < 15; ++i) pick(CellOf('A'));
    EXPECT_EQ(std::string(g_NameEntry.mEditorLines[0]), std::string(15, 'A'));
    EXPECT_EQ(g_NameEntry.mLine, 1) << "a full line moves on";
    EXPECT_EQ(g_NameEntry.mCaret, 0);
    pick(CellOf('b'));
    EXPECT_STREQ(g_NameEntry.mEditorLines[1], "b");
    EXPECT_STREQ(g_NameEntry.mText, "") << "nothing goes to the single text";
    char block[kCharaLineBlockSize] = {};
    // The block is both source and destination: the entry starts from its zeroed lines, and
    // gStoreEnteredTexts later writes the typed ones back at their offsets and reports through
    // hasLines that there are some.
    gStartCharaLinesEntry(3, block);
    pick(CellOf('Q'));
    uint8_t hasLines = 0;
    EXPECT_EQ(gStoreEnteredTexts(block, &hasLines), 0);
    EXPECT_STREQ(block + kCharaLineBlockOffsets[0], "Q");
    EXPECT_EQ(hasLines, 1);
}

// Page 3 lists 55 readings in cells 0-54, and each opens the kanji page numbered reading + 4.
// Reading 16 therefore opens page 20, and the last reading, 54, opens page 58.
TEST_F(NameEntry, KanjiPagesOpenFromTheReadingsAndCancelBackToThem) {
    language(1);
    // Flag 3314 makes the kanji pages available; the end of the test clears it to check the
    // shorter cycle.
    gSetGameFlag(3314);
    gStartNameEntry(0, "");
    g_NameEntry.mPage = 3;
    g_Sounds.clear();
    pick(60);
    EXPECT_EQ(g_NameEntry.mPage, 3) << "cells past the 55 readings";
    EXPECT_EQ(g_Sounds, std::vector<int32_t>{4});
    pick(16);
    EXPECT_EQ(g_NameEntry.mKanjiReading, 16);
    EXPECT_EQ(g_NameEntry.mPage, 20);
    EXPECT_EQ(g_NameEntry.mRow, 0);
    pick(0);
    EXPECT_EQ(gCountUtf8Characters(g_NameEntry.mText), 1) << "a character of the kanji page typed";
    EXPECT_EQ(g_NameEntry.mPage, 20);
    frame({{14, 2}});
    EXPECT_EQ(g_NameEntry.mPage, 21) << "paging stays among the kanji";
    // 58 is the last kanji page, so the next one wraps to 4, the first kanji page, and not to the
    // kana pages or the readings.
    g_NameEntry.mPage = 58;
    frame({{14, 2}});
    EXPECT_EQ(g_NameEntry.mPage, 4);
    EXPECT_EQ(frame({{kCancel, 2}}), kNameEntryOpen) << "the first cancel goes back to the readings";
    EXPECT_EQ(g_NameEntry.mPage, 3);
    EXPECT_EQ(g_NameEntry.mKanjiReading, -1);
    EXPECT_EQ(frame({{kCancel, 2}}), kNameEntryCancelled);
    gClearGameFlag(3314);
    // The page is set by hand because the cancel above left it on the readings.
    g_NameEntry.mPage = 2;
    frame({{14, 2}});
    EXPECT_EQ(g_NameEntry.mPage, 0) << "without the kanji pages the switch cycles 0-2";
}

// While a syllable is being composed the caret stays on it and mJamoCount tells how many jamo it
// has. An initial gives 1 and a vowel 2; a final completes it, resets the count to 0 and moves the
// caret on.
TEST_F(NameEntry, JamoComposeSyllablesAtTheCaret) {
    language(3);
    // Korean page 0: initials in cells 0-18, vowels 19-39, compound finals 40-50.
    constexpr int32_t kG = 0, kN = 2, kDd = 4, kA = 19;
    // The finished syllables follow the Unicode formula 0xAC00 + (initial * 21 + vowel) * 28 +
    // final. Initial 0 with vowel 0 gives U+AC00, and final 4 gives U+AC04. In the last case
    // initial 2 with vowel 0 gives 0xAC00 + 1176 = U+B098.
    const std::string ga = "\xEA\xB0\x80", gan = "\xEA\xB0\x84", lone = "\xE1\x84\x80";
    const struct {
        const char* name;
        std::vector<int32_t> steps;  // a cell, or -1 for delete
        std::string text;
        int32_t count, caret;
    } cases[] = {
        {"initial", {kG}, lone, 1, 0},
        {"initial and vowel", {kG, kA}, ga, 2, 0},
        {"a final closes", {kG, kA, kN}, gan, 0, 1},
        {"a doubled initial without a final form is refused", {kG, kA, kDd}, ga, 2, 0},
        {"a vowel first is refused", {kA}, "", 0, 0},
        {"delete leaves the lone initial", {kG, kA, -1}, lone, 1, 0},
        {"a second delete removes it", {kG, kA, -1, -1}, "", 0, 0},
        {"two syllables", {kG, kA, kN, kN, kA}, gan + "\xEB\x82\x98", 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gStartNameEntry(0, "");
        g_Sounds.clear();
        for (int32_t step : c.steps) {
            if (step < 0) {
                frame({{kDelete, 2}});
            } else {
                pick(step);
            }
        }
        EXPECT_EQ(std::string(g_NameEntry.mText), c.text);
        EXPECT_EQ(g_NameEntry.mJamoCount, c.count);
        EXPECT_EQ(g_NameEntry.mCaret, c.caret);
        // An empty log passes as well. The check rules out the typing sound 1 and the refusal
        // sound 4, also in the cases where a jamo is refused.
        for (int32_t s : g_Sounds) EXPECT_EQ(s, 3) << "picking jamo is silent";
    }
    // Inside existing text a new syllable is inserted, not written over.
    gStartNameEntry(0, "AB");
    // On the letter pages a pick at this caret would replace B. A new syllable pushes it back
    // instead.
    g_NameEntry.mCaret = 1;
    pick(kG);
    EXPECT_EQ(std::string(g_NameEntry.mText), "A" + lone + "B");
}

// gPrepareTitleEntry copies the title into the screen, and editing touches that copy until OK is
// decided. gRunTitleEntry returns 0 while the entry stays open and stores the text in the record
// on the frame it is decided.
TEST_F(NameEntry, TheBaseTitleEntryStoresTheDecidedText) {
    stcCharaRecord record{};
    std::strcpy(record.title, "Ab");
    gPrepareTitleEntry(&record);
    EXPECT_STREQ(g_NameEntry.mText, "Ab");
    EXPECT_EQ(g_NameEntry.mCaret, 2);
    g_NameEntry.mRow = 0;
    g_NameEntry.mColumn = 2;
    // frame() runs gRunNameEntry, so the buttons are set and released by hand around the title
    // entry's own function.
    cursortest::SetButtons({}, {{kDecide, 2}});
    EXPECT_EQ(gRunTitleEntry(&record), 0);
    cursortest::ReleaseButtons();
    EXPECT_STREQ(record.title, "Ab") << "stored only when decided";
    g_NameEntry.mRow = kOk;
    cursortest::SetButtons({}, {{kDecide, 2}});
    EXPECT_NE(gRunTitleEntry(&record), 0);
    cursortest::ReleaseButtons();
    EXPECT_STREQ(record.title, "AbC");
}

}  // namespace name_entry_test
