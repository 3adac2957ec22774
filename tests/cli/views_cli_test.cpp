/*
 * Drives the CLI's views and combs commands end to end against a temporary data folder that holds
 * two draws, and compares the exact text each command prints. Run puts the data folder before
 * every argument list and returns the exit code with stdout and stderr joined, so a failed
 * assertion shows the whole output. Row builds expected 42-column grid lines so they need not be
 * spelled out by hand.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "cli.h"
#include "model/draw_archive.h"
#include "model/files.h"
#include "test_support.h"

namespace tessara {
namespace {

using test::MakeDraw;

class ViewsCliTest : public ::testing::Test {
  protected:
    ViewsCliTest() {
        // Draws 100 and 101 share only the numbers 2 and 30, which the layout views below mark or
        // count twice.
        WriteDrawsFile(dir.File(DrawsFileName),
                       {MakeDraw(100, {1, 2, 3, 20, 25, 30}, 5, "07 марта 2021"),
                        MakeDraw(101, {2, 10, 30, 36, 38, 41}, 7, "08 марта 2021")});
    }
    std::pair<int, std::string> Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--data-dir", dir.Path()});
        std::ostringstream out, err;
        const int code = cli::RunCli(args, out, err);
        return {code, out.str() + err.str()};
    }
    test::TempDir dir;
};

// A grid row as the CLI prints it: cells of a 1-based column -> text.
std::string Row(const std::string& first, int columns, std::map<int, std::string> cells,
                const std::string& last = "") {
    std::string s = first;
    // Columns missing from cells print as empty fields, so each row has exactly columns fields
    // after the first one, plus the optional last.
    for (int c = 1; c <= columns; ++c) s += "\t" + (cells.count(c) ? cells[c] : "");
    if (!last.empty()) s += "\t" + last;
    return s + "\n";
}

TEST_F(ViewsCliTest, GridsAsTheWindowShowsThem) {
    // With --limit 1 only the newest draw, 101, follows the header: each number sits in its own
    // column and the extra ball sits under E.
    auto [code, out] = Run({"views", "card", "--limit", "1"});
    ASSERT_EQ(code, 0) << out;
    std::map<int, std::string> numbers;
    for (int n = 1; n <= 42; ++n) numbers[n] = std::to_string(n);
    EXPECT_EQ(out,
              Row("Тираж", 42, numbers, "E") +
                  Row("101", 42,
                      {{2, "2"}, {10, "10"}, {30, "30"}, {36, "36"}, {38, "38"}, {41, "41"}}, "7"));

    std::tie(code, out) = Run({"views", "layout", "--len", "1", "--offset", "1"});
    ASSERT_EQ(code, 0) << out;
    // Offset 1 leaves draw 101 out of the window; the bracketed 2 and 30 are the numbers draw 100
    // shares with it.
    EXPECT_EQ(out, "\t100\n1\t1, [2], 3, 20, 25, [30]\n");
    std::tie(code, out) = Run({"views", "layout-compare", "--lens", "1,2,5,5,5"});
    ASSERT_EQ(code, 0) << out;
    // Only the first two blocks are compared, the text up to the second blank line. In the window
    // 100-101, 2 and 30 count twice and the other eight numbers once.
    EXPECT_EQ(out.substr(0, out.find("\n\n", out.find("\n\n") + 2)),
              "Кол-во\t101 - 101\n1\t2, 10, 30, 36, 38, 41\n\n"
              "Кол-во\t100 - 101\n2\t2, 30\n1\t10, 36, 38, 41, 1, 3, 20, 25");

    // 7 March 2021 was a Sunday, the 8th a Monday.
    std::tie(code, out) = Run({"views", "week"});
    ASSERT_EQ(code, 0) << out;
    // The first line is the header and the second is Monday; six more reads end on Sunday, the
    // seventh weekday line.
    std::istringstream lines(out);
    std::string header, monday, line, sunday;
    std::getline(lines, header);
    std::getline(lines, monday);
    for (int d = 2; d <= 7; ++d) std::getline(lines, sunday);
    EXPECT_EQ(monday + "\n",
              Row("Пн", 42, {{2, "1"}, {10, "1"}, {30, "1"}, {36, "1"}, {38, "1"}, {41, "1"}}));
    EXPECT_EQ(sunday + "\n",
              Row("Вс", 42, {{1, "1"}, {2, "1"}, {3, "1"}, {20, "1"}, {25, "1"}, {30, "1"}}));

    // Exit code 2 marks bad arguments: offset 2 hides both draws, and a zero length is refused.
    EXPECT_EQ(Run({"views", "layout", "--offset", "2"}).first, 2);
    EXPECT_EQ(Run({"views", "week", "--len", "0"}).first, 2);
}

TEST_F(ViewsCliTest, NumberFilterKeepsAndRemoves) {
    auto [code, out] =
        Run({"combs", "filter-numbers", "5;12", "--keep", "--out", dir.File("k.lcv")});
    ASSERT_EQ(code, 0) << out;
    // Keeping 5;12 keeps combinations with 5 or 12: C(42,6) - C(40,6) = 5245786 - 3838380 =
    // 1407406.
    EXPECT_EQ(out, "Комбинаций: 1407406\n");
    std::tie(code, out) =
        Run({"combs", "filter-numbers", "5,6", "--remove", "--in", dir.File("k.lcv")});
    ASSERT_EQ(code, 0) << out;
    EXPECT_EQ(out, "Комбинаций: 575757\n");  // 12 with five of the other 39 numbers
    // No mode, both modes, a number above 42 and an empty list are each usage errors; bad[2] is
    // the number text and names the failing case.
    for (std::vector<std::string> bad : {std::vector<std::string>{"5;12"},
                                         {"5;12", "--keep", "--remove"},
                                         {"43", "--keep"},
                                         {"", "--keep"}}) {
        bad.insert(bad.begin(), {"combs", "filter-numbers"});
        EXPECT_EQ(Run(bad).first, 2) << bad[2];
    }
}

}  // namespace
}  // namespace tessara
