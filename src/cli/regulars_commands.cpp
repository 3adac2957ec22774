// tessara-cli regulars ...: the list of regular stakes, stakes by its rules
// and their test over past draws.
#include <algorithm>
#include <climits>
#include <ostream>
#include <set>

#include "cli.h"
#include "model/encoding.h"
#include "model/game.h"
#include "stakes/regulars.h"
#include "stakes/stake_create.h"

namespace tessara::cli {

namespace {

// Trims the text and checks an inclusive range. On failure value is left untouched, while " 3 "
// within range gives 3.
bool ReadIntIn(const std::string& text, int lo, int hi, int& value) {
    int32_t v = 0;
    if (!TryStrToInt(Trim(text), v) || v < lo || v > hi) return false;
    value = v;
    return true;
}

// Exit 0 only when the action succeeded and the host showed no error; otherwise 1.
int Done(const ConsoleHost& host, bool ok) { return ok && !host.ErrorShown() ? 0 : 1; }

// The workspace with the rules loaded whatever the desktop program's tab
// shows: on the command line the user asked for them.
std::unique_ptr<Workspace> OpenWithRules(CommandContext& c, ConsoleHost& host) {
    auto ws = c.OpenWorkspace(host);
    if (!ws) return nullptr;
    ws->Ratings().Load();
    ws->Regulars().SetTabVisible(true);
    // A failed rule load returns null, and the command exits with 1.
    if (!ws->Regulars().Load()) return nullptr;
    return ws;
}

// Writes RegularColumnCount cells separated by tabs, with no tab before the first cell.
void PrintRule(std::ostream& out, const TRegularStake& r) {
    for (int col = 0; col < RegularColumnCount; ++col)
        out << (col > 0 ? "\t" : "") << RegularCellText(r, col);
    out << '\n';
}

// "1,3,5" as 0-based rows of a list of count rules.
bool ReadRows(const std::string& text, int count, std::vector<int>& rows) {
    // Appends 0-based rows and keeps duplicates. For example, "1,3,5" with a count of 5 gives 0, 2
    // and 4. Any word outside 1..count fails the whole list, and text with no words gives false.
    for (const std::string_view word : SplitListWords(text)) {
        int n = 0;
        if (!ReadIntIn(std::string(word), 1, count, n)) return false;
        rows.push_back(n - 1);
    }
    return !rows.empty();
}

int List(CommandContext& c) {
    if (!c.Args.empty()) {
        c.Err << "Использование: regulars list\n";
        return 2;
    }
    ConsoleHost host(c.Err, c.Yes);
    auto ws = OpenWithRules(c, host);
    if (!ws) return 1;
    for (int col = 0; col < RegularColumnCount; ++col)
        c.Out << (col > 0 ? "\t" : "") << RegularColumnCaption(col);
    c.Out << '\n';
    for (const TRegularStake& r : ws->Regulars().Rules()) PrintRule(c.Out, r);
    return Done(host, true);
}

int Add(CommandContext& c) {
    const bool hasComment = c.HasOption("--comment");
    const std::string comment = c.TakeOption("--comment", "");
    const std::string stepText = c.TakeOption("--step", "");
    const bool hasStart = c.HasOption("--start");
    const std::string startText = c.TakeOption("--start", "");
    const bool fromDraw = c.TakeFlag("--from-draw");
    int step = 0;
    // Exactly one of --start and --from-draw must be given, since having both or neither makes the
    // two sides equal. The step must lie within ±MaxRegularStep.
    if (!c.Args.empty() || !hasComment || hasStart == fromDraw ||
        !ReadIntIn(stepText, -MaxRegularStep, MaxRegularStep, step)) {
        c.Err << "Использование: regulars add --comment ТЕКСТ --step K "
                 "(--start \"a;b;c;d;e;f\" | --from-draw)\n";
        return 2;
    }
    // The comment length is counted in UTF-8 characters, not bytes.
    if (Utf8Length(comment) > MaxStakeCommentLength) {
        c.Err << "Ошибка: комментарий длиннее " << MaxStakeCommentLength << " символов\n";
        return 2;
    }
    ConsoleHost host(c.Err, c.Yes);
    auto ws = OpenWithRules(c, host);
    if (!ws) return 1;
    TRegulars& regs = ws->Regulars();
    // A start typed here stands for the one combination the dialog would
    // have been given.
    TCombination start{};
    std::string message;
    // Checks the start text and the comment against the existing comments, and fills start. When
    // the check fails, its message is shown and nothing is added.
    if (CheckRegularDialog(hasStart, startText, comment, regs.Comments(), start, message) !=
        TRegularDialogCheck::Ok) {
        host.ShowError(message);
        return 1;
    }
    const TRegularStake proto = MakeRegular(comment, fromDraw, start, step);
    TCombList one;
    std::vector<std::pair<int64_t, int64_t>> selected;
    // A typed start passes a one-combination list with the range {0, 0} selected, while
    // --from-draw passes an empty list and an empty selection.
    if (!fromDraw) {
        one.Reserve(1, 1);
        one[0] = start;
        selected = {{0, 0}};
    }
    const bool ok = regs.Add(proto, one, selected);
    // The new rule is the last in the list, so that one is printed.
    if (ok) PrintRule(c.Out, regs[regs.Count() - 1]);
    return Done(host, ok);
}

int Delete(CommandContext& c) {
    if (c.TakeFlag("--yes")) c.Yes = true;
    std::vector<int> rows;
    // A single bad argument empties rows and leads to the usage line: "2 x" gives usage, not a
    // deletion of rule 2.
    for (const std::string& a : c.Args) {
        int n = 0;
        if (!ReadIntIn(a, 1, INT32_MAX, n)) {
            rows.clear();
            break;
        }
        rows.push_back(n - 1);
    }
    if (rows.empty()) {
        c.Err << "Использование: regulars delete N [N ...] --yes\n";
        return 2;
    }
    ConsoleHost host(c.Err, c.Yes);
    auto ws = OpenWithRules(c, host);
    if (!ws) return 1;
    // Every row is checked before anything is deleted. With 3 rules, an argument of 4 becomes row
    // 3, fails, and deletes nothing.
    for (int r : rows)
        if (r >= ws->Regulars().Count()) {
            c.Err << "Ошибка: в списке " << ws->Regulars().Count() << " регулярных ставок\n";
            return 1;
        }
    const bool ok = ws->Regulars().Delete(rows);
    // The count is printed even when Delete reports failure.
    c.Out << "Регулярных ставок: " << ws->Regulars().Count() << '\n';
    return Done(host, ok);
}

int Stake(CommandContext& c) {
    const std::string drawsText = c.TakeOption("--draws", "1");
    int row = 0, draws = 1;
    // N starts at 1 with no upper limit here; --draws defaults to 1 and must lie in
    // 1..MaxStakeDraws.
    if (c.Args.size() != 1 || !ReadIntIn(c.Args[0], 1, INT32_MAX, row) ||
        !ReadIntIn(drawsText, 1, MaxStakeDraws, draws)) {
        c.Err << "Использование: regulars stake N [--draws K]\n";
        return 2;
    }
    ConsoleHost host(c.Err, c.Yes);
    auto ws = OpenWithRules(c, host);
    if (!ws) return 1;
    TRegulars& regs = ws->Regulars();
    // The upper limit of N is known only after the rules are loaded.
    if (row > regs.Count()) {
        c.Err << "Ошибка: в списке " << regs.Count() << " регулярных ставок\n";
        return 1;
    }
    const bool ok =
        regs.StakeByRule(RegularsContext(*ws), row - 1, [&](TStakeRecord&, int& drawCount) {
            drawCount = draws;
            return true;
        });
    if (ok) PrintRule(c.Out, regs[row - 1]);
    // The stake grid's status line is printed whether or not the stake succeeded.
    c.Out << ws->Stakes().Grid().StatusText << '\n';
    return Done(host, ok);
}

int Test(CommandContext& c) {
    const std::string countText = c.TakeOption("--count", "");
    const std::string rulesText = c.TakeOption("--rules", "");
    constexpr const char* kUsage = "Использование: regulars test --count N [--rules 1,3,...]\n";
    int count = 0;
    if (!c.Args.empty() || !ReadIntIn(countText, 1, INT32_MAX, count)) {
        c.Err << kUsage;
        return 2;
    }
    ConsoleHost host(c.Err, c.Yes);
    auto ws = OpenWithRules(c, host);
    if (!ws) return 1;
    TRegulars& regs = ws->Regulars();
    std::vector<int> rows;
    // Without --rules, every rule is tested in list order.
    if (rulesText.empty()) {
        for (int i = 0; i < regs.Count(); ++i) rows.push_back(i);
    } else if (!ReadRows(rulesText, regs.Count(), rows)) {
        c.Err << "Ошибка: номера регулярных ставок от 1 до " << regs.Count() << '\n';
        return 2;
    }
    if (rows.empty()) {
        c.Err << "Ошибка: список регулярных ставок пуст\n";
        return 1;
    }
    // Tests can number at most the archive size minus one: 500 draws allow up to 499. An empty
    // archive gives -1, and the message then shows 0.
    const int maximum = ws->DrawsBook().Archive().Count() - 1;
    if (count > maximum) {
        c.Err << "Ошибка: количество тестов от 1 до " << std::max(maximum, 0) << '\n';
        return 2;
    }
    // The stakes created are counted as the growth of the stake list during the test.
    const int64_t before = ws->Stakes().Count();
    const bool ok = regs.Test(RegularsContext(*ws), count, rows);
    c.Out << "Создано ставок: " << ws->Stakes().Count() - before << '\n';
    // The set sorts the rows and drops repeats, so "--rules 3,1,3" prints rule 1 and then rule 3,
    // once each.
    for (int r : std::set<int>(rows.begin(), rows.end())) PrintRule(c.Out, regs[r]);
    return Done(host, ok);
}

}  // namespace

const std::vector<Command>& RegularsCommands() {
    static const std::vector<Command> commands = {
        {"regulars", "list", "", List},
        {"regulars", "add", "--comment ТЕКСТ --step K (--start \"a;b;c;d;e;f\" | --from-draw)",
         Add},
        {"regulars", "delete", "N [N ...] --yes", Delete},
        {"regulars", "stake", "N [--draws K]", Stake},
        {"regulars", "test", "--count N [--rules 1,3,...]", Test},
    };
    return commands;
}

}  // namespace tessara::cli
