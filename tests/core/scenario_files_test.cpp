/*
 * Tests the scenario's file handling through Workspace and the test host. It covers appending a
 * file to the current lines or replacing them with it, the save of the current scenario after each
 * edit, and a byte-for-byte round trip. Questions and error messages go through RecordingHost,
 * whose Answers list decides confirmations.
 */
#include <gtest/gtest.h>

#include "app/workspace.h"
#include "model/encoding.h"
#include "model/error.h"
#include "model/files.h"
#include "scenario/script_line.h"
#include "test_support.h"

namespace tessara {
namespace {

class ScenarioFilesTest : public ::testing::Test {
  protected:
    ScenarioFilesTest() : ws(host, dir.Path()) {}
    // Brackets each line so that empty lines stay visible in the joined text.
    std::string Lines() const {
        std::string s;
        for (const auto& l : ws.Scenario().Lines()) s += "[" + l + "]";
        return s;
    }
    test::TempDir dir;
    test::RecordingHost host;
    Workspace ws;
};

TEST_F(ScenarioFilesTest, AppendingAFileAddsASeparatorOnlyWhenNeeded) {
    test::WriteBytes(dir.File("three.lsc"), "a\r\nb\r\nc\r\n");
    test::WriteBytes(dir.File("empty.lsc"), "");
    ASSERT_TRUE(ws.Scenario().LoadFile(dir.File("three.lsc"), true));  // into an empty scenario
    EXPECT_EQ(Lines(), "[a][b][c]");
    // Appending to a non-empty scenario inserts one empty line before the new lines.
    ASSERT_TRUE(ws.Scenario().LoadFile(dir.File("three.lsc"), true));
    EXPECT_EQ(Lines(), "[a][b][c][][a][b][c]");
    ws.Scenario().AppendLine("");
    ASSERT_TRUE(ws.Scenario().LoadFile(dir.File("three.lsc"), true));
    // The scenario already ends with an empty line, so no separator is added: 8 lines plus 3 gives
    // 11.
    EXPECT_EQ(ws.Scenario().Lines().size(), 11u);
    ASSERT_TRUE(ws.Scenario().LoadFile(dir.File("empty.lsc"), true));
    // An empty file adds neither lines nor a separator.
    EXPECT_EQ(ws.Scenario().Lines().size(), 11u);
    ASSERT_TRUE(ws.Scenario().LoadFile(dir.File("three.lsc"), false));
    EXPECT_EQ(Lines(), "[a][b][c]");
    // A failed read keeps the current lines and reports the path in an error message.
    EXPECT_FALSE(ws.Scenario().LoadFile(dir.File("missing.lsc"), false));
    EXPECT_EQ(Lines(), "[a][b][c]");
    EXPECT_TRUE(host.Messages.back().Text.starts_with("Ошибка чтения файла \""));
}

TEST_F(ScenarioFilesTest, EditingSavesTheCurrentScenario) {
    for (const char* l : {"1", "2", "3", "4", "5"}) ws.Scenario().AppendLine(l);
    // Every edit rewrites the current file, with each line ending in CRLF.
    EXPECT_EQ(ReadFileBytes(ws.Scenario().CurrentFile()), "1\r\n2\r\n3\r\n4\r\n5\r\n");
    host.Answers = {true};
    // The indices are given out of order. After confirming, lines "2" and "4" are removed.
    ASSERT_TRUE(ws.Scenario().DeleteLines({3, 1}));
    EXPECT_EQ(host.Questions.back(),
              "Удалить все выделенные записи (всего будет удалено 2 записи(ей))?");
    EXPECT_EQ(Lines(), "[1][3][5]");
    // Moving up returns the line's new index. Moving the last line down returns its unchanged
    // index.
    EXPECT_EQ(ws.Scenario().MoveLine(1, true), 0);
    EXPECT_EQ(Lines(), "[3][1][5]");
    EXPECT_EQ(ws.Scenario().MoveLine(2, false), 2);  // the last line cannot go down
    ws.Scenario().ReplaceLine(2, "Ж");
    EXPECT_THROW(ws.Scenario().ReplaceLine(3, "x"), Error);
    EXPECT_THROW(ws.Scenario().Line(-1), Error);
    // The replaced line is stored as a single byte, in the same single-byte encoding that
    // Utf8ToCp1251 produces below.
    EXPECT_EQ(ReadFileBytes(ws.Scenario().CurrentFile()), "3\r\n1\r\n\xC6\r\n");
    // The scenario survives a restart.
    Workspace again(host, dir.Path());
    // A second workspace on the same folder reads back the saved lines.
    again.Scenario().LoadCurrent();
    EXPECT_EQ(again.Scenario().Lines(), ws.Scenario().Lines());
    host.Answers = {false};
    EXPECT_FALSE(ws.Scenario().Clear());
    host.Answers = {true};
    EXPECT_TRUE(ws.Scenario().Clear());
    EXPECT_EQ(ReadFileBytes(ws.Scenario().CurrentFile()), "");
}

TEST_F(ScenarioFilesTest, ARealisticScenarioRoundTripsByteForByte) {
    std::string text;
    for (int i = 1; i <= 36; ++i) {
        // Every ninth line is left empty, and the final line holds only spaces, so blank and
        // whitespace-only lines must also survive the round trip.
        if (i % 9 == 0) {
            text += "\r\n";
            continue;
        }
        text += Utf8ToCp1251("EXCL:" + std::to_string(i) +
                             "#EXT#NEX|TSD1#NUMS:10, 20#LMV:1-3;1#SF:0| |"
                             "BMF3#SUMS:100#WDV:1,2#SC:5#0.5:-1:1:0:1| | | | |строка " +
                             std::to_string(i)) +
                "\r\n";
    }
    text += "   \r\n";
    test::WriteBytes(dir.File("big.lsc"), text);
    ASSERT_TRUE(ws.Scenario().LoadFile(dir.File("big.lsc"), false));
    ASSERT_TRUE(ws.Scenario().SaveFile(dir.File("copy.lsc")));
    EXPECT_EQ(ReadFileBytes(dir.File("copy.lsc")), text);
}

}  // namespace
}  // namespace tessara
