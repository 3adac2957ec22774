// tessara-cli stats ...: the statistic registry and the values of draws.
#include <fmt/format.h>

#include <ostream>

#include "cli.h"
#include "model/encoding.h"
#include "model/format.h"
#include "model/game.h"
#include "stats/prefetch.h"
#include "stats/stat_list.h"
#include "stats/value_table.h"

namespace tessara::cli {

namespace {

int Methods(CommandContext& c) {
    if (!c.ExpectArgs(0, 0, {})) return 2;
    ConsoleHost host(c.Err, c.Yes);
    auto ws = c.OpenReadOnly(host);
    if (!ws) return 1;
    const TStatList& list = ws->Stats();
    // Prints one tab-separated row per registered method: code, list caption, group id and
    // parameter.
    c.Out << "Код\tНазвание\tГруппа\tПараметр\n";
    for (int i = 0; i < list.Count(); ++i) {
        const TStatMethod& m = list.Items(i);
        c.Out << m.Code() << '\t' << list.ListCaption(i, true) << '\t'
              << StatGroupId(m.Class->Group) << '\t' << m.Param << '\n';
    }
    // Returns 0 directly, without checking the host for shown errors.
    return 0;
}

int Values(CommandContext& c) {
    const bool sortedFlag = c.TakeFlag("--sorted");
    // The draw number must be at least 1. The method code is resolved only after the workspace
    // opens.
    int drawNo;
    if (!c.ExpectArgs(2, 2, {"КОД", "НОМЕР_ТИРАЖА"}) ||
        !c.ReadInt("НОМЕР_ТИРАЖА", c.Args[1], 1, INT32_MAX, drawNo))
        return 2;
    ConsoleHost host(c.Err, c.Yes);
    auto ws = c.OpenReadOnly(host);
    if (!ws) return 1;
    // A negative result means the code names no method; the message goes to stderr and the exit
    // code is 1.
    const int method = ws->Stats().FindMethod(c.Args[0]);
    if (method < 0) {
        c.Err << MsgNoStatMethod << c.Args[0] << "\n";
        return 1;
    }
    // The draw is looked up by its number in the archive; a negative index means it is absent.
    const int index = ws->DrawsBook().Archive().FindDrawIndex(drawNo);
    if (index < 0) {
        c.Err << fmt::format(MsgDrawNotInArchive, drawNo);
        return 1;
    }
    // Values come out sorted if either --sorted is given or the draws book is sorted.
    const bool sorted = sortedFlag || ws->DrawsBook().Sorted();
    auto stat = ws->Stats().CreateStat(method);
    TStatDrawArray rows;
    TStatScratch scratch{};
    TLastValueArray lastValues;
    // The draw is the last of its sample; a statistic that depends on a
    // reference draw compares it with the draw before it.
    stat->AddDrawValues(index, index, sorted, rows, scratch, lastValues);
    c.Out << "Значение\tКоличество\n";
    // Each row prints the statistic's text for the value and its count.
    for (const TStatDraw& r : rows) c.Out << stat->ValueToText(r) << '\t' << r.Count << '\n';
    // The graph value is printed only for methods that have a graph.
    if (ws->Stats().HasGraph(method))
        c.Out << "График:\t" << stat->DrawGraphValue(index, index, sorted) << '\n';
    return 0;
}

// Reads the table options shared by the commands that compute a table.
bool TableOptions(CommandContext& c, Workspace& ws, TValueTableOptions& o) {
    // The default sample length comes from the view setting DrawsStatLen, or 1000 when unset.
    // --len overrides it, and the offset defaults to 0.
    int len = ws.View().ReadInteger(MainWindowSection, "DrawsStatLen", 1000), offset = 0;
    if (!c.ReadInt("--len", c.TakeOption("--len", std::to_string(len)), 1, INT32_MAX, len) ||
        !c.ReadInt("--offset", c.TakeOption("--offset", "0"), 0, INT32_MAX, offset))
        return false;
    o.SampleLength = len;
    o.Offset = offset;
    // These options are consumed here, so Table must call this before ExpectArgs, or the option
    // words would be counted as positional arguments.
    o.Sorted = c.TakeFlag("--sorted") || ws.DrawsBook().Sorted();
    o.Prefetch = c.TakeFlag("--prefetch");
    o.Coefs = ws.Settings().Config().Coefs;
    return true;
}

// The sort column by its caption (any case) or its number from 1; -1 when
// neither.
int FindValueColumn(const std::string& text) {
    int32_t number = 0;
    // Numeric text is tried first and never falls back to captions: "2" gives column index 1,
    // while "0" or a number past the count gives -1.
    if (TryStrToInt(text, number))
        return number >= 1 && number <= ValueColumnCount ? number - 1 : -1;
    for (int col = 0; col < ValueColumnCount; ++col)
        if (SameTextIgnoreCase(text, ValueColumnCaption(col))) return col;
    return -1;
}

int Table(CommandContext& c) {
    // The sort column is resolved before the workspace opens, so a bad --sort is refused early.
    // The default is the "Количество" caption.
    const std::string sortColumn = c.TakeOption("--sort", "Количество");
    const bool descending = c.TakeFlag("--desc");
    const int column = FindValueColumn(sortColumn);
    if (column < 0) {
        std::string valid;
        for (int col = 0; col < ValueColumnCount; ++col)
            valid += "\n  " + std::to_string(col + 1) + " " + ValueColumnCaption(col);
        return c.Refuse("--sort: нет столбца \"" + sortColumn +
                        "\"; столбцы (номер или название):" + valid);
    }
    ConsoleHost host(c.Err, c.Yes);
    auto ws = c.OpenReadOnly(host);
    if (!ws) return 1;
    TValueTableOptions o;
    if (!TableOptions(c, *ws, o)) return 2;
    if (!c.ExpectArgs(1, 1, {"КОД"})) return 2;
    const int method = ws->Stats().FindMethod(c.Args[0]);
    if (method < 0) {
        c.Err << MsgNoStatMethod << c.Args[0] << "\n";
        return 1;
    }
    // The table is sorted after it is computed, by the chosen column and direction.
    TValueTable table = ComputeValueTable(ws->StatSource(), method, o);
    SortValueTable(table, column, descending);
    // Norm columns are shown only when the table has prefetch data. The header and every row use
    // the same filter, so the columns line up; first suppresses the leading tab.
    const bool norms = table.HasPrefetch;
    bool first = true;
    for (int col = 0; col < ValueColumnCount; ++col)
        if (norms || !IsNormColumn(col)) {
            c.Out << (first ? "" : "\t") << ValueColumnCaption(col);
            first = false;
        }
    c.Out << '\n';
    for (const TValueTableRow& r : table.Rows) {
        first = true;
        for (int col = 0; col < ValueColumnCount; ++col)
            if (norms || !IsNormColumn(col)) {
                c.Out << (first ? "" : "\t") << r.Cells[static_cast<size_t>(col)];
                first = false;
            }
        c.Out << '\n';
    }
    return host.ErrorShown() ? 1 : 0;
}

int PrefetchBuild(CommandContext& c) {
    const bool all = c.TakeFlag("--all");
    const bool missing = c.TakeFlag("--missing");
    // The two flags exclude each other; giving both is a usage error.
    if (all && missing) return c.Refuse("--all и --missing не совместимы");
    if (!c.ExpectArgs(0, 0, {})) return 2;
    ConsoleHost host(c.Err, c.Yes);
    auto ws = c.OpenWorkspace(host);
    if (!ws) return 1;
    // The list is reserved to the total count of combinations before the files are built from it.
    ws->List().Reserve(ws->TotalCombs(), 0);
    std::set<int> groups;
    // With --all, the group set holds every index from 0 to StatGroupCount-1; otherwise it stays
    // empty.
    if (all)
        for (int g = 0; g < StatGroupCount; ++g) groups.insert(g);
    BuildPrefetchFiles(ws->StatSource(), ws->List(), true, groups, true);
    return host.ErrorShown() ? 1 : 0;
}

}  // namespace

const std::vector<Command>& PrefetchCommands() {
    // The prefetch group has a single command; the table is built once on the first call.
    static const std::vector<Command> commands = {
        {"prefetch", "build", "[--all | --missing]", PrefetchBuild},
    };
    return commands;
}

const std::vector<Command>& StatsCommands() {
    static const std::vector<Command> commands = {
        {"stats", "methods", "", Methods},
        {"stats", "values", "КОД НОМЕР_ТИРАЖА [--sorted]", Values},
        {"stats", "table",
         "КОД [--len L] [--offset O] [--sorted] [--prefetch] [--sort СТОЛБЕЦ] [--desc]", Table},
    };
    return commands;
}

}  // namespace tessara::cli
