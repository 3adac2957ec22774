// tessara-cli views graph|repeats|sums: the draw graphs, the repeats analysis
// and the sum distribution as tables.
#include <ostream>
#include <set>

#include "cli.h"
#include "model/format.h"
#include "model/game.h"
#include "views/draw_graph.h"
#include "views/repeats.h"
#include "views/sum_distribution.h"

namespace tessara::cli {

namespace {

// The view-state section whose keys hold the repeats window's stored length and depth.
constexpr const char* kRepeatsSection = "TFormRepeats";

// Reads "--name N" with N at least min; def when absent. False after a
// message.
bool TakeCount(CommandContext& c, const char* name, int32_t def, int32_t min, int32_t& value) {
    // The default goes through TakeOption as text, so an absent option parses def. There is no
    // upper bound; for example, "--len 0" with min 1 is refused.
    const std::string text = c.TakeOption(name, std::to_string(def));
    if (TryStrToInt(text, value) && value >= min) return true;
    c.Err << "Ошибка: " << name << " должен быть целым числом не меньше " << min << "\n";
    return false;
}

// Any exception from reading the view state yields def, so the command goes on with the built-in
// value.
int32_t ViewInteger(const Workspace& ws, const char* section, const char* key, int32_t def) {
    try {
        return ws.View().ReadInteger(section, key, def);
    } catch (const std::exception&) {
        return def;  // an unreadable view-state file was reported on opening
    }
}

int Graph(CommandContext& c) {
    const bool sortedFlag = c.TakeFlag("--sorted");
    ConsoleHost host(c.Err, c.Yes);
    // The workspace opens before the options are read because the default --len comes from its
    // view state; --sorted is taken before that.
    auto ws = c.OpenWorkspace(host);
    if (!ws) return 1;
    int32_t len = 0, offset = 0;
    // The default length is the stored DrawsGraphLen, else 100. The offset defaults to 0, must not
    // be negative, and has no upper check here.
    if (!TakeCount(c, "--len", ViewInteger(*ws, MainWindowSection, "DrawsGraphLen", 100), 1, len) ||
        !TakeCount(c, "--offset", 0, 0, offset))
        return 2;
    if (c.Args.size() != 1) {
        c.Err << "Использование: views graph КОД [--len L] [--offset O] [--sorted]\n";
        return 2;
    }
    const TStatList& stats = ws->Stats();
    const int method = stats.FindMethod(c.Args[0]);
    // A code that names no method exits with 1, after the usage check.
    if (method < 0) {
        c.Err << MsgNoStatMethod << c.Args[0] << "\n";
        return 1;
    }
    if (!stats.HasGraph(method)) {
        c.Err << "Ошибка: у метода " << c.Args[0] << " нет графика\n";
        return 1;
    }
    const std::string title = stats.ListCaption(method, true);
    const TDrawGraph g =
        ComputeDrawGraph(stats, method, len, offset, sortedFlag || ws->DrawsBook().Sorted(), title);
    c.Out << "Тираж\t" << title << '\t' << DrawGraphMeanTitle << '\t' << DrawGraphModeTitle << '\n';
    // Mean and mode are the same on every row, so each line also carries the constant mean and
    // mode series; Y is truncated to an integer.
    const std::string mean = FormatFixed(g.Mean, 2);
    for (const TGraphPoint& p : g.Values.Points)
        c.Out << p.Label << '\t' << static_cast<int64_t>(p.Y) << '\t' << mean << '\t' << g.Mode
              << '\n';
    return 0;
}

int Repeats(CommandContext& c) {
    ConsoleHost host(c.Err, c.Yes);
    auto ws = c.OpenWorkspace(host);
    if (!ws) return 1;
    int32_t len = 0, deep = 0;
    // Length and depth default to the repeats window's stored keys, falling back to the repeats
    // defaults, and each must be at least 1.
    if (!TakeCount(c, "--len",
                   ViewInteger(*ws, kRepeatsSection, "DrawsLength", RepeatsDefaultLength), 1,
                   len) ||
        !TakeCount(c, "--deep", ViewInteger(*ws, kRepeatsSection, "DrawsDeep", RepeatsDefaultDeep),
                   1, deep))
        return 2;
    if (!c.Args.empty()) {
        c.Err << "Использование: views repeats [--len L] [--deep D]\n";
        return 2;
    }
    const TRepeatsAnalysis a = AnalyzeRepeats(ws->DrawsBook().Archive().Draws(), len, deep);
    c.Out << RepeatsColumns[0] << '\t' << RepeatsColumns[1] << '\t' << RepeatsColumns[2] << '\t'
          << RepeatsColumns[3] << '\n';
    for (const TRepeatsRow& r : a.Rows)
        c.Out << r.DrawNo << '\t' << r.Matches << '\t' << r.Repeats << '\t' << r.Draws << '\n';
    return 0;
}

int Sums(CommandContext& c) {
    ConsoleHost host(c.Err, c.Yes);
    auto ws = c.OpenWorkspace(host);
    if (!ws) return 1;
    if (!c.Args.empty()) {
        c.Err << "Использование: views sums\n";
        return 2;
    }
    const TSumDistribution d = ComputeSumDistribution(ws->DrawsBook().Archive().Draws());
    // An ordered set of the keys of both lists, so every sum found in either list gets one row, in
    // ascending order.
    std::set<int32_t> sums;
    for (const TStatSimple& s : d.Theory) sums.insert(s.Key);
    for (const TStatSimple& s : d.Actual) sums.insert(s.Key);
    const double scale = d.Scale();
    // The window plots the theoretical counts on the scale of the actual
    // ones under the theoretical title; the raw counts come before them.
    c.Out << "Сумма\t" << SumsActualTitle << "\tКомбинаций\t" << SumsTheoryTitle << '\n';
    for (int32_t sum : sums) {
        const int32_t theory = SumCount(d.Theory, sum);
        // Columns: sum, actual count, theoretical combinations, and that combination count times
        // the scale, rounded to two places.
        c.Out << sum << '\t' << SumCount(d.Actual, sum) << '\t' << theory << '\t'
              << FormatFixed(theory * scale, 2) << '\n';
    }
    // Three summary lines follow the table, one for each level 1..3.
    for (int level = 1; level <= 3; ++level) c.Out << SumLevelTitle(d, level) << '\n';
    return 0;
}

}  // namespace

const std::vector<Command>& ViewsGraphCommands() {
    static const std::vector<Command> commands = {
        {"views", "graph", "КОД [--len L] [--offset O] [--sorted]", Graph},
        {"views", "repeats", "[--len L] [--deep D]", Repeats},
        {"views", "sums", "", Sums},
    };
    return commands;
}

}  // namespace tessara::cli
