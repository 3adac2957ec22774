// tessara-cli scenario ...: scenario files without the editor.
#include <fmt/format.h>

#include <atomic>
#include <csignal>
#include <ostream>
#include <set>

#include "cli.h"
#include "model/encoding.h"
#include "model/error.h"
#include "model/files.h"
#include "scenario/filter_sets.h"
#include "scenario/scenario_run.h"
#include "scenario/script_line.h"
#include "scenario/test_luck.h"
#include "stakes/ratings.h"

namespace tessara::cli {

namespace {

// Any Error while reading or parsing is printed together with the path and gives false, and
// callers exit with 1.
bool ReadScenario(CommandContext& c, const std::string& path, std::vector<std::string>& lines) {
    try {
        lines = ParseScenarioText(ReadFileBytes(path));
        return true;
    } catch (const Error& e) {
        c.Err << "Ошибка: " << ConsoleText(fmt::format(MsgReadFileFailed, path, e.what())) << "\n";
        return false;
    }
}

int Show(CommandContext& c) {
    if (!c.ExpectArgs(1, 1, {"ФАЙЛ.lsc"})) return 2;
    ConsoleHost host(c.Err, c.Yes);
    // A read-only workspace is enough here; its statistics are used to parse the filter items.
    auto ws = c.OpenReadOnly(host);
    if (!ws) return 1;
    std::vector<std::string> lines;
    if (!ReadScenario(c, c.Args[0], lines)) return 1;
    c.Out << "№\tКомментарии\tОпции";
    for (int n = 1; n <= MaxLineFilters; ++n) c.Out << "\tФильтр " << n;
    c.Out << '\n';
    int number = 0;
    for (const std::string& line : lines) {
        c.Out << ++number;
        // A blank line still gets two tabs for comment and options plus MaxLineFilters tabs, so
        // every row has as many cells as the header.
        if (Trim(line).empty()) {
            c.Out << "\t\t" << std::string(MaxLineFilters, '\t') << '\n';
            continue;
        }
        c.Out << '\t' << ScriptLineComment(line) << '\t'
              << DescribeScriptOptions(ParseScriptOptions(ScriptLineOptions(line)));
        // Every filter slot, from 1 to MaxLineFilters, is formatted, whether or not it is used.
        for (int n = 1; n <= MaxLineFilters; ++n)
            c.Out << '\t'
                  << FormatFilterItem(ParseFilterItem(ScriptLineFilter(line, n), ws->Stats()));
        c.Out << '\n';
    }
    return 0;
}

int Sets(CommandContext& c) {
    int lineNo = 0;
    if (!c.ExpectArgs(2, 2, {"ФАЙЛ.lsc", "НОМЕР_СТРОКИ"}) ||
        !c.ReadInt("НОМЕР_СТРОКИ", c.Args[1], 1, INT32_MAX, lineNo))
        return 2;
    ConsoleHost host(c.Err, c.Yes);
    auto ws = c.OpenReadOnly(host);
    if (!ws) return 1;
    std::vector<std::string> lines;
    if (!ReadScenario(c, c.Args[0], lines)) return 1;
    // The upper limit of the line number is known only once the file is read.
    if (lineNo < 1 || lineNo > static_cast<int>(lines.size())) {
        c.Err << "Ошибка: в сценарии нет строки " << lineNo << "\n";
        return 1;
    }
    const std::string& line = lines[static_cast<size_t>(lineNo - 1)];
    std::vector<TFilterItem> items;
    for (int n = 1; n <= MaxLineFilters; ++n) {
        TFilterItem item = ParseFilterItem(ScriptLineFilter(line, n), ws->Stats());
        // Only used filter items go to the generator.
        if (item.Used) items.push_back(std::move(item));
    }
    // The generator may throw Error while it is built or while it enumerates; the message is then
    // shown and the exit is 1. The total is printed after the last set.
    try {
        TFilterSetGenerator sets(items);
        TFilterRec rec;
        uint64_t number = 0;
        while (sets.Next(rec)) c.Out << ++number << '\t' << FormatFilterRec(rec) << '\n';
        c.Out << "Вариантов: " << sets.Count() << '\n';
    } catch (const Error& e) {
        host.ShowError(e.what());
        return 1;
    }
    return 0;
}

// Shared between the SIGINT handler and ProcessEvents, so it is atomic.
std::atomic<bool> interrupted{false};

// The handler only raises the flag; the stop itself is asked for later, from ProcessEvents.
extern "C" void OnInterrupt(int) { interrupted = true; }

// The console around a run: Ctrl+C asks for the stop the way the stop
// command does, and the progress goes to stderr whenever the line or the
// free panel changes.
class RunConsole : public ConsoleHost, public TScenarioObserver {
  public:
    RunConsole(std::ostream& err, bool yes) : ConsoleHost(err, yes), err_(err) {}
    void ProcessEvents() override {
        // exchange clears the flag, so one Ctrl+C makes one stop request. Interrupted is set only
        // when the runner accepts that request.
        if (interrupted.exchange(false) && Runner && Runner->RequestStop()) Interrupted = true;
    }
    void RunStateChanged(const TRunState& s) override {
        const std::string text = fmt::format("Цикл: {}\tСтрока: {}\tСтавок: {}\t{}", s.CycleNo,
                                             s.LineNo, s.StakesMade, s.Text);
        // A state that prints the same as the last one is not written again.
        if (text == last_) return;
        last_ = text;
        err_ << text << '\n';
    }
    TScenarioRunner* Runner = nullptr;
    bool Interrupted = false;

  private:
    std::ostream& err_;
    std::string last_;
};

int RunOrTest(CommandContext& c, bool test) {
    int count = 0;
    bool luck = false;
    TLuckOptions luckOptions;
    if (test) {
        // --count must be given for a test, and must lie in 1..INT32_MAX.
        if (!c.HasOption("--count")) return c.Refuse("не указан --count N");
        if (!c.ReadInt("--count", c.TakeOption("--count", ""), 1, INT32_MAX, count)) return 2;
        luck = c.TakeFlag("--luck");
        // Luck options are read only for a test, after --luck.
        if (!TakeLuckOptions(c, luckOptions)) return 2;
    }
    if (!c.ExpectArgs(1, 1, {"ФАЙЛ.lsc"})) return 2;
    RunConsole console(c.Err, c.Yes);
    // A line may start from the current list: the one the window starts with.
    auto ws = c.OpenWithList(console);
    if (!ws) return 1;
    ws->Ratings().Load();
    std::vector<std::string> lines;
    if (!ReadScenario(c, c.Args[0], lines)) return 1;
    // A run or test needs at least one draw in the archive.
    if (ws->DrawsBook().Archive().Empty()) {
        c.Err << MsgArchiveEmpty;
        return 1;
    }
    // The test count is checked against the limit the runner derives from the archive.
    if (test && count > TScenarioRunner::MaxTestCount(ws->DrawsBook().Archive())) {
        c.Err << "Ошибка: тестов может быть не более "
              << TScenarioRunner::MaxTestCount(ws->DrawsBook().Archive()) << "\n";
        return 1;
    }
    TScenarioRunner runner(ScenarioAreas(*ws), &console);
    // Runner is set before the run so that ProcessEvents can reach it, and the flag is reset so
    // that an earlier Ctrl+C is not taken as a stop.
    console.Runner = &runner;
    interrupted = false;
    // The handler is in place only around the run itself; the previous handler is restored right
    // after it.
    auto previous = std::signal(SIGINT, OnInterrupt);
    const bool ok = test ? runner.Test(lines, count) : runner.Forecast(lines);
    std::signal(SIGINT, previous);

    c.Out << "Тираж\tЧисла\tКомментарий\n";
    // The distinct notes of the stakes choose which rating rows follow; those rows are printed in
    // rating order.
    std::set<std::string> notes;
    for (const TRunStake& s : runner.StakesOfRun()) {
        std::string numbers;
        // The numbers are joined with spaces: {3, 14, 27} prints as "3 14 27".
        for (int n : s.Numbers) numbers += (numbers.empty() ? "" : " ") + std::to_string(n);
        c.Out << s.Draw << '\t' << numbers << '\t' << s.Note << '\n';
        notes.insert(s.Note);
    }
    c.Out << "Ставок: " << runner.StakesOfRun().size() << "\n\n";
    for (int col = 0; col < RatingColumnCount; ++col)
        c.Out << (col ? "\t" : "") << RatingColumnCaption(col);
    c.Out << '\n';
    for (const TRatingRecord& r : ws->Ratings().List().Rows()) {
        if (!notes.count(RatingName(r))) continue;
        const auto texts = RatingRowTexts(r, ws->Ratings().EffMode());
        for (size_t col = 0; col < texts.size(); ++col) c.Out << (col ? "\t" : "") << texts[col];
        c.Out << '\n';
    }
    // The luck table judges the stakes of this run against the draw archive.
    if (luck) {
        c.Out << '\n';
        PrintLuckTable(
            c.Out, LuckTestOf(ws->Settings().Config(), luckOptions)
                       .JudgeAll(LuckRowsOfTest(ws->DrawsBook().Archive(), runner.StakesOfRun())));
    }
    // An interrupted run ends like a stopped one, with the shell's code for Ctrl+C.
    if (console.Interrupted) return 130;
    // The run's own result and any error shown decide the exit code when there was no Ctrl+C.
    return ok && !console.ErrorShown() ? 0 : 1;
}

int Run(CommandContext& c) { return RunOrTest(c, false); }
int Test(CommandContext& c) { return RunOrTest(c, true); }

}  // namespace

// The table is built once, on the first call; the test usage also lists the luck options.
const std::vector<Command>& ScenarioCommands() {
    static const std::vector<Command> commands = {
        {"scenario", "show", "ФАЙЛ.lsc", Show},
        {"scenario", "sets", "ФАЙЛ.lsc НОМЕР_СТРОКИ", Sets},
        {"scenario", "run", "ФАЙЛ.lsc", Run},
        {"scenario", "test", "ФАЙЛ.lsc --count N [--luck [--sims N] [--seed S]]", Test},
    };
    return commands;
}

}  // namespace tessara::cli
