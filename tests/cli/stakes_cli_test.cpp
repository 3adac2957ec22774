/*
 * Drives the stakes and ratings commands through cli::RunCli with in-memory streams, each test in
 * its own data folder. SetUp stores a stake price and prize setting through the CLI (cost 5, a
 * profit of 25 for three matches) and one draw, so every test starts with draw 1 in the store. Run
 * puts --data-dir, and --yes when asked, ahead of the command words and returns the exit code with
 * both streams. The tests compare printed tables and messages word for word.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli.h"
#include "model/encoding.h"
#include "model/files.h"
#include "model/format.h"
#include "test_support.h"

namespace tessara {
namespace {

struct Result {
    int code;
    std::string out, err;
};

class StakesCliTest : public ::testing::Test {
  protected:
    // --yes goes in front of --data-dir, so both global options come before the command; without
    // it any confirmation answers No.
    Result Run(std::vector<std::string> args, bool yes = false) {
        args.insert(args.begin(), {"--data-dir", dir.Path()});
        if (yes) args.insert(args.begin(), "--yes");
        std::ostringstream out, err;
        const int code = cli::RunCli(args, out, err);
        return {code, out.str(), err.str()};
    }
    void SetUp() override {
        // Each setting goes through the CLI itself, and a failed ASSERT in SetUp stops the test
        // before its body runs.
        for (auto kv : std::vector<std::pair<const char*, const char*>>{{"Cost", "5"},
                                                                        {"Profits", "1"},
                                                                        {"Profit_0_Overlap", "3"},
                                                                        {"Profit_0_Profit", "25"}})
            ASSERT_EQ(Run({"config", "set", "STAKES", kv.first, kv.second}).code, 0);
        ASSERT_EQ(Run({"draws", "add", "7;19;3;40;22;11;1", "--no-date"}).code, 0);
    }
    // A fixture member, so gtest builds a new one for each test and no stakes or ratings carry
    // over.
    test::TempDir dir;
};

constexpr const char* kHeader =
    "Строка\t№ тиража\tВид ставки\tМоя ставка\tВыборка\tРезультаты тиража\tСовпадений\tСовпадения\t"
    "Профит\tКомментарий\n";

TEST_F(StakesCliTest, AddCheckListDeleteAndClear) {
    // Numbers 3, 7 and 22 match draw 1, so the profit is 25 - 5 = 20.00; the list shows the
    // numbers sorted.
    Result r = Run({"stakes", "add", "41;30;22;15;7;3", "--draw", "1", "--comment", "Тест"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Ставок: 1\n");
    // Commas also separate numbers. --draws 2 makes one stake for each of draws 2 and 3, and each
    // stake is followed by a blank separator row, so the count is 5.
    r = Run({"stakes", "add", "1,2,3,4,5,6,7", "--draws", "2"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Ставок: 5\n");
    r = Run({"stakes", "list"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The seven-number stake costs its seven six-number subsets at 5 each, -35.00 until checked.
    // 5245786 is C(42, 6), the number of six-of-42 sets. A stake without --comment gets the
    // default comment.
    EXPECT_EQ(
        r.out,
        std::string(kHeader) +
            "1\t1\tВручную\t3;7;15;22;30;41\t5245786\t7;19;3;40;22;11\t3\t3 7 22\t20.00\tТест\n"
            "2\t\t\t\t\t\t\t\t\t\n"
            "3\t2\tВручную\t1;2;3;4;5;6;7\t5245786\t\t\t\t-35.00\tСтавка \"вручную\"\n"
            "4\t\t\t\t\t\t\t\t\t\n"
            "5\t3\tВручную\t1;2;3;4;5;6;7\t5245786\t\t\t\t-35.00\tСтавка \"вручную\"\n");

    // The draw arrives; the check adds to the rating.
    ASSERT_EQ(Run({"draws", "add", "1;2;3;40;41;42;0", "--no-date"}).code, 0);
    // Only the stake on draw 2 can be checked; draw 3 is not in the store yet.
    r = Run({"stakes", "check"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Проверено ставок: 1\n");
    r = Run({"ratings", "list"});
    ASSERT_EQ(r.code, 0) << r.err;
    // Only checked stakes are counted, so the default comment shows one stake, not two.
    EXPECT_EQ(r.out,
              "Комментарий\tСтавок\tУгадано\tСреднее\tПрофит\tСр. профит\t0\t1\t2\t3\t4\t5\t6\t"
              "E0\tE1\tE2\tE3\tE4\tE5\tE6\n"
              "Тест\t1\t3\t3.000\t20.00\t20.00\t0\t0\t0\t1\t0\t0\t0\t"
              "-37.131%\t-43.119%\t-16.844%\t97.278%\t-0.180%\t-0.004%\t0.000%\n"
              "Ставка \"вручную\"\t1\t3\t3.000\t-10.00\t-10.00\t0\t0\t0\t1\t0\t0\t0\t"
              "-37.131%\t-43.119%\t-16.844%\t97.278%\t-0.180%\t-0.004%\t0.000%\n");
    ASSERT_EQ(Run({"ratings", "export", dir.File("r.csv")}).code, 0);
    // Rows of equal averages have no order of their own, and each start sorts.
    const auto lines = SplitLines(Cp1251ToUtf8(ReadFileBytes(dir.File("r.csv"))));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "\"Тест\";1;3;3.000;20.00;20.00;0;0;0;1;0;0;0"),
              lines.end());

    // Deleting rows asks; without --yes the answer is No.
    r = Run({"stakes", "delete", "--rows", "2-3"});
    // Without --yes the question is printed on err with the answer Нет, the exit code is 1 and
    // nothing is deleted.
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(
        r.err,
        "Подтверждение: Удалить все выделенные записи (всего будет удалено 2 записи(ей))? Нет\n");
    // Rows 2-3 are the separator after the first stake and the stake on draw 2, which leaves 3
    // rows.
    r = Run({"stakes", "delete", "--rows", "2-3"}, true);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Ставок: 3\n");
    // Only 3 rows remain, so row 4 is refused with code 1.
    EXPECT_EQ(Run({"stakes", "delete", "--rows", "4"}, true).code, 1);  // past the end
    // "Менее [ < ]" 1 takes the unchecked stake; the separator stays.
    r = Run({"stakes", "delete", "--matches", "<", "1"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Ставок: 2\n");
    EXPECT_EQ(
        Run({"stakes", "list"}).out,
        std::string(kHeader) +
            "1\t1\tВручную\t3;7;15;22;30;41\t5245786\t7;19;3;40;22;11\t3\t3 7 22\t20.00\tТест\n"
            "2\t\t\t\t\t\t\t\t\t\n");

    r = Run({"stakes", "clear"}, true);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Ставок: 0\n");
    // After clearing, the stakes file is empty and a refresh finds no rating rows.
    EXPECT_EQ(ReadFileBytes(dir.File(StakesFileName)), "");
    EXPECT_EQ(Run({"ratings", "refresh"}).out, "Рейтинг: 0\n");
}

// The rating rows against chance: one six-number stake with three matches
// (profit 20.00, expected -5 + 25 * 142800 / 5245786).
TEST_F(StakesCliTest, RatingsLuck) {
    // With nothing rated, luck exits with 1.
    Result r = Run({"ratings", "luck"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Рейтинг пуст: оценивать нечего."), std::string::npos) << r.err;

    ASSERT_EQ(Run({"stakes", "add", "41;30;22;15;7;3", "--draw", "1", "--comment", "Тест"}).code,
              0);
    // Draw 2 is not in the store, so this stake stays unchecked.
    ASSERT_EQ(Run({"stakes", "add", "1;2;3;4;5;6", "--draw", "2", "--comment", "Ждет"}).code, 0);
    const std::string header =
        "Комментарий\tСтавок\tПрофит\tОжидаемый профит\tσ\tz\tp\t± p\tp (Холм)\tСтавок с 3+\t"
        "Ожидается с 3+\tp (3+)\tВывод\n";
    // Numbers keep the point whatever the user's separator.
    SetDecimalSeparator(',');
    // Expected profit is -5 + 25 * 142800 / 5245786 ≈ -4.32. With σ 4.07, z = (20.00 + 4.32) /
    // 4.07 ≈ 5.98. The fixed seed makes the simulated p values repeatable.
    r = Run({"ratings", "luck", "--sims", "2000", "--seed", "5"});
    SetDecimalSeparator('.');
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_TRUE(r.out.starts_with(header + "Тест\t1\t20.00\t-4.32\t4.07\t5.98\t0.0")) << r.out;
    // One stake has 3+ matches against an expected (142800 + 9450 + 216 + 1) / 5245786 ≈ 0.03 for
    // a single six-number stake.
    EXPECT_NE(r.out.find("\t1\t0.03\t0.0"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\tтакой результат случайная игра дает в "), std::string::npos) << r.out;
    // The same --sims and --seed give the same output, including the simulated columns.
    EXPECT_EQ(Run({"ratings", "luck", "--sims", "2000", "--seed", "5"}).out, r.out);

    // Comments named on the command line choose the rows, and Нет matches no stake but still gets
    // a row with 0 stakes.
    r = Run({"ratings", "luck", "тест", "Ждет", "Нет"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(
        r.out.find(
            "\nЖдет\t0\t\t\t\t\t\t\t\t\t\t\tСтавки с этим комментарием еще не проверены: оценить "
            "удачу не по чему.\n"),
        std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\nНет\t0\t"), std::string::npos) << r.out;

    // --sims 0 and a non-numeric seed are command-line refusals, code 2.
    EXPECT_EQ(Run({"ratings", "luck", "--sims", "0"}).code, 2);
    EXPECT_EQ(Run({"ratings", "luck", "--seed", "x"}).code, 2);
}

// The second bound of --rows must not be below the first, so 3-2 is refused as 2 outside
// 3..2147483647.
TEST_F(StakesCliTest, BadInputIsRefused) {
    // A refusal of the command line (code 2) names the argument and the
    // reason, then gives the usage line.
    const struct {
        std::vector<std::string> args;
        int code;
        const char* err;
    } cases[] = {
        {{"stakes", "add", "1;2;3;4;5"},
         1,
         "Ошибка: Введена некорректная комбинация!\n\nнужно от 6 до 10 чисел, введено 5\n"},
        {{"stakes", "add", "1;2;3;4;5;43"},
         1,
         "Ошибка: Введена некорректная комбинация!\n\nчисло 43 вне диапазона 1..42\n"},
        {{"stakes", "add", "1;2;3;4;5;6", "--comment", ""},
         1,
         "Ошибка: Необходимо ввести комментарий!\n"},
        {{"stakes", "add", "1;2;3;4;5;6", "--draws", "0"},
         2,
         "Ошибка: --draws: 0 вне диапазона 1..65535"},
        {{"stakes", "add", "1;2;3;4;5;6", "--draw", "x"},
         2,
         "Ошибка: --draw: \"x\" не целое число"},
        {{"stakes", "add"}, 2, "Ошибка: не хватает параметра \"n1;n2;...\""},
        {{"stakes", "add", "1;2;3;4;5;6", "7"}, 2, "Ошибка: лишний параметр \"7\""},
        {{"stakes", "add", "1;2;3;4;5;6", "--drwas", "2"},
         2,
         "Ошибка: неизвестный параметр --drwas"},
        {{"stakes", "delete", "--matches", "~", "1"},
         2,
         "Ошибка: условие \"~\" не одно из = > >= < <="},
        {{"stakes", "delete", "--rows", "3-2"}, 2, "Ошибка: --rows: 2 вне диапазона 3..2147483647"},
        {{"stakes", "delete"}, 2, "Ошибка: нужен один из параметров --rows или --matches"},
        {{"stakes", "delete", "--rows", "1"},
         1,
         "Ошибка: Ошибка удаления записи из файла ставок!\n\nФайл ставок не открыт!\n"},
        {{"ratings", "list", "--mode", "5"}, 2, "Ошибка: --mode: 5 вне диапазона 0..2"},
    };
    // For code 2 only the first line of err is compared, because the usage text follows it. For
    // code 1 the whole of err must match.
    for (const auto& c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args[1] << " " << c.args.back();
        if (c.code == 2) {
            const std::string usage = "\nИспользование: " + c.args[0] + " " + c.args[1];
            EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.err);
            EXPECT_NE(r.err.find(usage), std::string::npos) << r.err;
        } else {
            EXPECT_EQ(r.err, c.err);
        }
    }
    // No refused command left a stake in the file.
    EXPECT_EQ(ReadFileBytes(dir.File(StakesFileName)), "");
}

}  // namespace
}  // namespace tessara
