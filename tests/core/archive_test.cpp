/*
 * Checks the draws archive through a Workspace over a temporary folder. It covers loading, the
 * offset that hides the newest draws, and adding, replacing and deleting with their questions and
 * messages. It also covers saving, and how damaged records are kept but left out of analysis. Each
 * fixture test writes the draws file, then Open builds a fresh Workspace and loads it.
 * RecordingHost supplies answers to questions and records messages, questions and busy state.
 * Records are 28 bytes each, so the file sizes below are record counts times 28.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "app/workspace.h"
#include "model/draw_archive.h"
#include "model/files.h"
#include "model/game.h"
#include "test_support.h"

namespace tessara {
namespace {

using test::MakeDraw;
using test::MakeDraws;

class ArchiveTest : public ::testing::Test {
  protected:
    void WriteArchive(const TDrawsArray& draws) { WriteDrawsFile(dir.File(DrawsFileName), draws); }
    void Open() {
        // Each call replaces the workspace, so a test can rewrite the file and open it again.
        ws = std::make_unique<Workspace>(host, dir.Path());
        ws->DrawsBook().Load();
    }
    test::TempDir dir;
    test::RecordingHost host;
    std::unique_ptr<Workspace> ws;
};

TEST_F(ArchiveTest, NoFileMeansEmptyArchive) {
    Open();
    EXPECT_TRUE(ws->DrawsBook().Archive().Empty());
    // With no draws the next number is 1 and no result is known, so the result text is empty.
    EXPECT_EQ(ws->DrawsBook().Archive().NextDrawNo(0), 1);
    EXPECT_EQ(ws->DrawsBook().StatusText(), "Архив тиражей: 0");
    EXPECT_EQ(ws->DrawsBook().NextDrawStatusText(), "Следующий тираж: 1");
    EXPECT_EQ(ws->DrawsBook().NextDrawResultText(), "");
    EXPECT_TRUE(host.Messages.empty());
}

TEST_F(ArchiveTest, OffsetMovesTheLastKnownDraw) {
    WriteArchive(MakeDraws(1, 100));
    Open();
    const TDrawArchive& a = ws->DrawsBook().Archive();
    // The offset counts hidden newest draws; offset -1 and offset 100 (all 100 hidden) both give
    // -1, meaning there is no next draw.
    EXPECT_EQ(a.NextDrawNo(0), 101);
    EXPECT_EQ(a.NextDrawNo(-1), -1);
    EXPECT_EQ(a.NextDrawNo(100), -1);
    ws->DrawsBook().SetOffset(5);
    // Offset 5 hides draws 96 to 100, so the last known draw is 95. The next one, 96, is a[95],
    // and its numbers become the result text.
    EXPECT_EQ(ws->DrawsBook().NextDrawStatusText(), "Следующий тираж: 96");
    EXPECT_EQ(ws->DrawsBook().NextDrawResultText(), FormatDrawNumbers(a[95]));
    const TByteSet set = a.NextDrawResultSet(5);
    EXPECT_EQ(std::count(set.begin(), set.end(), true), 6);
    for (uint8_t n : a[95].Numbers) EXPECT_TRUE(set[n]);
    // The numbers at offset 5 come from the last visible draw, 95 at index 94; offset 100 leaves
    // no draw and gives an empty combination.
    EXPECT_EQ(a.DrawNumbersAtOffset(5), DrawToComb(a[94]));
    EXPECT_EQ(a.DrawNumbersAtOffset(100), TCombination{});
    // Offset 0 has no known next draw; the offset stays within the archive.
    ws->DrawsBook().SetOffset(0);
    EXPECT_EQ(ws->DrawsBook().NextDrawResultText(), "");
    ws->DrawsBook().SetOffset(500);
    // With 100 draws, the requested 500 becomes 99, the largest offset.
    EXPECT_EQ(ws->DrawsBook().Offset(), 99);
}

TEST(DrawData, DialogCheck) {
    // The reason follows the dialog's message; empty for an accepted text.
    const struct {
        const char* text;
        const char* fault;
    } cases[] = {
        {"1;2;3;4;5;6;0", ""},
        {"33,7;41 ; 2;18;25;9", ""},
        {"1;2;3;4;5;5;0", "число 5 повторяется"},
        {"1;2;3;4;5;43;1", "число 43 вне диапазона 1..42"},
        {"0;2;3;4;5;6;0", "число 0 вне диапазона 1..42"},
        {"1;2;3;4;5;6;10", "дополнительный шар 10 вне диапазона 0..9"},
        {"1;2;3;4;5;6;-1", "дополнительный шар -1 вне диапазона 0..9"},
        {"1;2;3;4;5;6", "нужно 6 чисел и дополнительный шар, введено 6"},
        {"1;2;3", "нужно 6 чисел и дополнительный шар, введено 3"},
        {"", "нужно 6 чисел и дополнительный шар, введено 0"},
        {"1;2;3;4;5;6;0;0", "нужно 6 чисел и дополнительный шар, введено 8"},
        {"a;2;3;4;5;6;0", "\"a\" не число"},
    };
    // CheckDrawData succeeds exactly when DrawDataFault is empty, so every case checks both.
    // Commas and semicolons both separate, spaces are allowed, and seven fields are needed.
    for (const auto& c : cases) {
        TDrawRecord d{};
        EXPECT_EQ(CheckDrawData(c.text, d), *c.fault == 0) << c.text;
        EXPECT_EQ(DrawDataFault(c.text), c.fault) << c.text;
    }
    TDrawRecord d{};
    ASSERT_TRUE(CheckDrawData("33;7;41;2;18;25;4", d));
    // DrawDataText writes the numbers back in the order they were entered, not sorted.
    EXPECT_EQ(DrawDataText(d), "33;7;41;2;18;25;4");
}

TEST_F(ArchiveTest, StoredOrderSurvivesSortedDisplay) {
    Open();
    TDrawRecord d = MakeDraw(1, {}, 0, "05 марта 2021");
    ASSERT_TRUE(CheckDrawData("33;7;41;2;18;25;4", d));
    ASSERT_TRUE(ws->DrawsBook().AddCommand(d));
    ws->DrawsBook().SetSorted(true);
    // RowDraw sorts only for display when Sorted is set.
    EXPECT_EQ(FormatDrawNumbers(ws->DrawsBook().Archive().RowDraw(0, ws->DrawsBook().Sorted())),
              "2;7;18;25;33;41");
    const std::string bytes = ReadFileBytes(dir.File(DrawsFileName));
    // The file holds one 28-byte record, and the seven bytes after its first four are compared
    // with a fixed sequence, so display sorting must leave the stored bytes as entered.
    ASSERT_EQ(bytes.size(), 28u);
    EXPECT_EQ(std::string(bytes.data() + 4, 7), std::string("\x21\x07\x29\x02\x12\x19\x04", 7));
    // The option lives in the view-state file.
    Workspace again(host, dir.Path());
    // A fresh workspace reads the Sorted option back from the view-state file.
    again.LoadViewOptions();
    EXPECT_TRUE(again.DrawsBook().Sorted());
}

TEST_F(ArchiveTest, DeletingTopRowsShrinksTheFile) {
    WriteArchive(MakeDraws(1, 10));
    Open();
    // Refused: nothing changes.
    host.Answers = {false};
    // DeleteCommand takes draw numbers. When the host answers no, it asks once, naming the count,
    // and returns false.
    EXPECT_FALSE(ws->DrawsBook().DeleteCommand({10, 9, 8}));
    EXPECT_EQ(ws->DrawsBook().Archive().Count(), 10);
    ASSERT_EQ(host.Questions.size(), 1u);
    EXPECT_EQ(host.Questions[0],
              "Удалить все выделенные записи (всего будет удалено 3 записи(ей))?");

    host.Answers = {true};
    EXPECT_TRUE(ws->DrawsBook().DeleteCommand({10, 9, 8}));
    // Seven records remain, 7 * 28 = 196 bytes, and a reload sees draws 1 to 7 in order.
    EXPECT_EQ(std::filesystem::file_size(dir.File(DrawsFileName)), 196u);
    Workspace reloaded(host, dir.Path());
    reloaded.DrawsBook().Load();
    ASSERT_EQ(reloaded.DrawsBook().Archive().Count(), 7);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(reloaded.DrawsBook().Archive()[i].DrawNo, i + 1);

    host.Answers = {true};
    EXPECT_TRUE(ws->DrawsBook().DeleteCommand({7}));
    // A single draw gets the shorter question.
    EXPECT_EQ(host.Questions.back(), "Удалить выделенную запись?");
}

TEST_F(ArchiveTest, FailedDeletionIsNotSaved) {
    WriteArchive(MakeDraws(1, 5));
    Open();
    host.Answers = {true};
    // Draw 99 does not exist: the loop stops at it and the file keeps all five.
    EXPECT_FALSE(ws->DrawsBook().DeleteCommand({5, 99, 4}));
    ASSERT_FALSE(host.Messages.empty());
    // Draw 99 is not found, so the message shows index -1, and the file still holds 5 * 28 bytes.
    EXPECT_EQ(host.Messages.back().Text, "Запись со индексом -1 в файле данных не найдена!");
    EXPECT_EQ(std::filesystem::file_size(dir.File(DrawsFileName)), 5u * 28);
}

TEST(FindDrawIndex, FindsEveryDrawOfAnUnorderedArchive) {
    // Three seeded shuffles leave the archive unordered. Every stored draw must be found at its
    // own index, and numbers outside 1..60 must give -1.
    TDrawsArray draws = MakeDraws(1, 60);
    for (unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 gen(seed);
        std::shuffle(draws.begin(), draws.end(), gen);
        TDrawArchive a;
        for (const auto& d : draws) a.Append(d);
        for (int i = 0; i < a.Count(); ++i) EXPECT_EQ(a.FindDrawIndex(a[i].DrawNo), i);
        EXPECT_EQ(a.FindDrawIndex(0), -1);
        EXPECT_EQ(a.FindDrawIndex(61), -1);
        EXPECT_EQ(a.FindDrawIndex(-100), -1);
    }
    // Gaps and a single draw.
    TDrawArchive a;
    for (int no : {105, 101, 300, 7}) a.Append(MakeDraw(no, {1, 2, 3, 4, 5, 6}));
    // 300 is third in 105, 101, 300, 7, and 102 falls in a gap. An empty archive finds nothing.
    EXPECT_EQ(a.FindDrawIndex(300), 2);
    EXPECT_EQ(a.FindDrawIndex(102), -1);
    TDrawArchive one;
    one.Append(MakeDraw(5, {1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(one.FindDrawIndex(5), 0);
    EXPECT_EQ(one.FindDrawIndex(6), -1);
    EXPECT_EQ(TDrawArchive().FindDrawIndex(1), -1);
}

TEST_F(ArchiveTest, TrailingFragmentIsIgnored) {
    const TDrawsArray draws = MakeDraws(1, 3);
    std::string bytes(reinterpret_cast<const char*>(draws.data()), 3 * 28);
    // Three whole records plus five stray bytes: the fragment is dropped without any message.
    test::WriteBytes(dir.File(DrawsFileName), bytes + "12345");
    Open();
    EXPECT_EQ(ws->DrawsBook().Archive().Count(), 3);
    EXPECT_TRUE(host.Messages.empty());
    // Saving writes exactly the whole records, byte for byte.
    ASSERT_TRUE(ws->DrawsBook().Save());
    EXPECT_EQ(ReadFileBytes(dir.File(DrawsFileName)), bytes);
}

TEST_F(ArchiveTest, WriteErrorKeepsTheArchiveInMemory) {
    Open();
    // A folder where the file should be: the rename over it fails.
    std::filesystem::create_directory(dir.File(DrawsFileName));
    // AddCommand returns false because saving failed, yet the draw stays in memory (Count 1). One
    // error message is shown, and the busy state is back at 0.
    EXPECT_FALSE(ws->DrawsBook().AddCommand(MakeDraw(1, {1, 2, 3, 4, 5, 6})));
    EXPECT_EQ(ws->DrawsBook().Archive().Count(), 1);
    ASSERT_EQ(host.Messages.size(), 1u);
    EXPECT_EQ(host.Messages[0].Kind, MessageKind::Error);
    EXPECT_TRUE(host.Messages[0].Text.starts_with("Ошибка записи в файл тиражей!\r\r"));
    EXPECT_EQ(host.BusyCount(), 0);
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST_F(ArchiveTest, ReplaceKeepsIndexAndAllowsDuplicateNumbers) {
    WriteArchive(MakeDraws(1, 3));
    Open();
    TDrawRecord d = MakeDraw(2, {9, 8, 7, 6, 5, 4}, 1, "01 января 2020");
    // ReplaceCommand takes an index, where 1 is draw 2, and the record stays at that index.
    ASSERT_TRUE(ws->DrawsBook().ReplaceCommand(1, d));
    EXPECT_EQ(FormatDrawInfo(ws->DrawsBook().Archive()[1]),
              "Тираж № 2 от 01 января 2020, значения: 9;8;7;6;5;4 e:1");
    // A number that already exists is asked about; No changes nothing, Yes
    // gives a second draw with it.
    EXPECT_FALSE(ws->DrawsBook().AddCommand(MakeDraw(2, {1, 2, 3, 4, 5, 6})));
    // With no prepared answer, the duplicate number is refused after one question, and the count
    // stays 3.
    ASSERT_EQ(host.Questions.size(), 1u);
    EXPECT_EQ(host.Questions[0],
              "Тираж № 2 уже есть в архиве.\r\rДобавить еще один тираж с этим номером?");
    EXPECT_EQ(ws->DrawsBook().Archive().Count(), 3);
    host.Answers = {true};
    ASSERT_TRUE(ws->DrawsBook().AddCommand(MakeDraw(2, {1, 2, 3, 4, 5, 6})));
    EXPECT_EQ(ws->DrawsBook().Archive().Count(), 4);
    ASSERT_TRUE(
        ws->DrawsBook().AddCommand(MakeDraw(7, {1, 2, 3, 4, 5, 6})));  // a new number asks nothing
    EXPECT_EQ(host.Questions.size(), 2u);
    // Index 9 lies past the five records, so nothing is replaced.
    EXPECT_FALSE(ws->DrawsBook().ReplaceCommand(9, d));
}

// A damaged draws file loads with one warning naming the damaged draws; they
// stay in the file and the list, but no statistic or check reads them.
TEST_F(ArchiveTest, DamagedDrawsAreNamedAndReadByNothing) {
    // Draws 3, 4 and 5 get a 0, a 43 and all 255s, each outside 1..42.
    TDrawsArray draws = MakeDraws(1, 6);
    draws[2].Numbers[0] = 0;
    draws[3].Numbers[5] = 43;
    for (uint8_t& n : draws[4].Numbers) n = 255;
    WriteArchive(draws);
    Open();
    ASSERT_EQ(host.Messages.size(), 1u);
    EXPECT_EQ(host.Messages[0].Kind, MessageKind::Warning);
    // One warning names draws 3, 4 and 5. All six draws stay in the list, while the analysis
    // archive keeps only draws 1, 2 and 6.
    EXPECT_NE(host.Messages[0].Text.find(": 3, 4, 5."), std::string::npos) << host.Messages[0].Text;
    EXPECT_EQ(ws->DrawsBook().Archive().Count(), 6);
    EXPECT_EQ(ws->AnalysisArchive().Count(), 3);
    // Statistics built after tables, settings and registration see the same three draws.
    ws->InitGameTables();
    ws->Settings().Load();
    ws->RegisterStats();
    EXPECT_EQ(ws->Stats().Archive().size(), 3u);
    // A stake on a damaged draw waits until the draw is mended.
    ASSERT_TRUE(ws->Stakes().Load());
    // Stakes are placed on draw 5, which is damaged, and on draw 6; only the stake on draw 6 is
    // checked.
    for (int draw : {5, 6}) {
        TStakeRecord r = MakeEmptyStake(skManual);
        r.Draw = draw;
        r.Numbers.Count = 6;
        for (int i = 0; i < 6; ++i) r.Numbers.Numbers[i] = static_cast<uint8_t>(i + 1);
        ws->Stakes().File().Append(r);
    }
    int checked = 0;
    ws->Stakes().Check(&checked);
    EXPECT_EQ(checked, 1);
    // Saving keeps them as they were, so that they can be mended.
    ASSERT_TRUE(ws->DrawsBook().Save());
    // The saved bytes equal the records as written, damaged values included.
    EXPECT_EQ(ReadFileBytes(dir.File(DrawsFileName)),
              std::string(reinterpret_cast<const char*>(draws.data()),
                          draws.size() * sizeof(TDrawRecord)));
    TDrawRecord mended = draws[4];
    for (int i = 0; i < 6; ++i) mended.Numbers[i] = static_cast<uint8_t>(i + 1);
    // Mending draw 5, at index 4, brings it back into analysis, which then holds four draws.
    ASSERT_TRUE(ws->DrawsBook().ReplaceCommand(4, mended));
    EXPECT_EQ(ws->AnalysisArchive().Count(), 4);
}

// Draw numbers stay where the next number still fits: past the range a new
// draw is refused with a message instead of wrapping.
TEST_F(ArchiveTest, DrawNumbersStayInRange) {
    WriteArchive({MakeDraw(MaxDrawNo - 1, {1, 2, 3, 4, 5, 6})});
    Open();
    // Adding MaxDrawNo makes the next number 2147483647, one past the range 1..2147483646 named in
    // the refusal. That add therefore fails and the count stays 2.
    EXPECT_EQ(ws->DrawsBook().Archive().NextDrawNo(0), MaxDrawNo);
    ASSERT_TRUE(ws->DrawsBook().AddCommand(
        MakeDraw(ws->DrawsBook().Archive().NextDrawNo(0), {1, 2, 3, 4, 5, 6})));
    EXPECT_EQ(ws->DrawsBook().Archive().NextDrawNo(0), 2147483647);
    EXPECT_FALSE(ws->DrawsBook().AddCommand(
        MakeDraw(ws->DrawsBook().Archive().NextDrawNo(0), {1, 2, 3, 4, 5, 6})));
    EXPECT_EQ(host.Messages.back().Text, "Номер тиража должен быть от 1 до 2147483646!");
    EXPECT_EQ(ws->DrawsBook().Archive().Count(), 2);
    // A file that holds the largest number already: it is damaged, and no
    // next number exists.
    WriteArchive({MakeDraw(2147483647, {1, 2, 3, 4, 5, 6})});
    Open();
    // A stored 2147483647 is outside the range, so that draw is damaged and no next number exists
    // (-1). Adding with -1 fails, and nothing is left for analysis.
    EXPECT_EQ(ws->DrawsBook().Archive().NextDrawNo(0), -1);
    EXPECT_FALSE(ws->DrawsBook().AddCommand(
        MakeDraw(ws->DrawsBook().Archive().NextDrawNo(0), {1, 2, 3, 4, 5, 6})));
    EXPECT_EQ(ws->AnalysisArchive().Count(), 0);
}

}  // namespace
}  // namespace tessara
