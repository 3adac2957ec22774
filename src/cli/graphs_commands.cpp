// tessara-cli graphs ...: the data of the stake graphs as rows of
// series, x and y.
#include <fmt/format.h>

#include <cmath>
#include <ostream>

#include "cli.h"
#include "model/encoding.h"
#include "model/error.h"
#include "stakes/stake_graphs.h"

namespace tessara::cli {

namespace {

// Money amounts always with two decimals; counts as integers; anything
// else (the normal curve) with two decimals as well.
std::string YText(double y, bool money) {
    // Values for money always get two decimals, and so do non-integral values and values of
    // magnitude 1e15 or more. An integral count prints with none. For example, 7.0 prints as "7"
    // for a count and as "7.00" for money, and 7.5 prints as "7.50" either way.
    if (!money && y == std::floor(y) && std::fabs(y) < 1e15) return fmt::format("{:.0f}", y);
    return fmt::format("{:.2f}", y);
}

// Writes one row per point and repeats the series title on each row. X is rounded to a whole
// number by "{:.0f}", so an X of 12.6 prints as "13".
void PrintGraph(std::ostream& out, const TStakeGraph& graph, bool money) {
    for (const TStakeGraphSeries& s : graph)
        for (const TGraphPoint& p : s.Points)
            out << s.Title << '\t' << fmt::format("{:.0f}", p.X) << '\t' << YText(p.Y, money)
                << '\n';
}

template <typename Fn>
int RunGraph(CommandContext& c, const char* usage, bool needsNames, bool money, Fn&& build) {
    // A usage error (exit 2) is given either when names are required and none were given, or when
    // names are not wanted and some were given. For example, "graphs profit x" has needsNames
    // false and Args not empty, so the two sides are equal and the usage line is printed.
    if (needsNames == c.Args.empty()) {
        c.Err << usage;
        return 2;
    }
    ConsoleHost host(c.Err, c.Yes);
    auto ws = c.OpenWorkspace(host);
    if (!ws) return 1;
    // Ratings are loaded for every graph before the builder runs, because the rating-matches
    // builder reads the rating list.
    ws->Ratings().Load();
    // Only Error is caught here: it is shown through the host and gives exit 1, and any other
    // exception passes on.
    try {
        PrintGraph(c.Out, build(*ws), money);
    } catch (const Error& e) {
        host.ShowError(e.what());
        return 1;
    }
    // Rows may already have been printed, yet an error the host showed while building still makes
    // the exit code 1.
    return host.ErrorShown() ? 1 : 0;
}

// Takes no names and prints money amounts.
int Profit(CommandContext& c) {
    return RunGraph(c, "Использование: graphs profit\n", false, true,
                    [](Workspace& ws) { return StakesDrawsGraph(ws.Stakes().File()); });
}

// Same builder as profits, but with the last flag false and the values printed as counts.
int Matches(CommandContext& c) {
    return RunGraph(
        c, "Использование: graphs matches ИМЯ [ИМЯ ...]\n", true, false,
        [&](Workspace& ws) { return StakesMatchesGraph(ws.Stakes().File(), c.Args, false); });
}

int Profits(CommandContext& c) {
    return RunGraph(
        c, "Использование: graphs profits ИМЯ [ИМЯ ...]\n", true, true,
        [&](Workspace& ws) { return StakesMatchesGraph(ws.Stakes().File(), c.Args, true); });
}

int RatingMatches(CommandContext& c) {
    return RunGraph(c, "Использование: graphs rating-matches ИМЯ [ИМЯ ...]\n", true, false,
                    [&](Workspace& ws) {
                        // The rows in the order of the rating, as the view selects them.
                        std::vector<std::string> wanted;
                        // Each name is converted to CP1251 and folded, which is the same form the
                        // rating names are compared in below.
                        for (const std::string& n : c.Args)
                            wanted.push_back(FoldCp1251(Utf8ToCp1251(n)));
                        std::vector<bool> found(wanted.size());
                        std::vector<TRatingRecord> rows;
                        for (const TRatingRecord& r : ws.Ratings().List().Rows()) {
                            const std::string key = FoldCp1251(Utf8ToCp1251(RatingName(r)));
                            bool take = false;
                            // A row is taken once, even if several names match it, and every
                            // matching name is marked found. The rows therefore follow the
                            // rating's order, not the order of the arguments.
                            for (size_t i = 0; i < wanted.size(); ++i)
                                if (wanted[i] == key) take = found[i] = true;
                            if (take) rows.push_back(r);
                        }
                        // The first name, in argument order, that matched no row throws an Error.
                        // RunGraph catches it and returns 1.
                        for (size_t i = 0; i < wanted.size(); ++i)
                            if (!found[i]) throw Error("Строка рейтинга не найдена: " + c.Args[i]);
                        return RatingsMatchesGraph(rows);
                    });
}

}  // namespace

// The table is built once, on the first call, and the same reference is returned from then on.
const std::vector<Command>& GraphsCommands() {
    static const std::vector<Command> commands = {
        {"graphs", "profit", "", Profit},
        {"graphs", "matches", "ИМЯ [ИМЯ ...]", Matches},
        {"graphs", "profits", "ИМЯ [ИМЯ ...]", Profits},
        {"graphs", "rating-matches", "ИМЯ [ИМЯ ...]", RatingMatches},
    };
    return commands;
}

}  // namespace tessara::cli
