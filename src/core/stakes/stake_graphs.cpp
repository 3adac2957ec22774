/*
 * Turns a stakes file or rating rows into graph series. StakesDrawsGraph sums profit per draw and
 * adds an average line and a running total. StakesMatchesGraph plots the matches or profit of each
 * checked stake over the last checked draws, one series per chosen comment. RatingsMatchesGraph
 * sets each rating's hit counts beside the expected spread of matches, scaled to the largest stake
 * count. Read errors are thrown again as Error, with the shown message placed before the file's
 * own text.
 */
#include "stakes/stake_graphs.h"

#include <algorithm>
#include <unordered_map>

#include "base/messages.h"
#include "model/encoding.h"
#include "model/error.h"
#include "model/game.h"

namespace tessara {

namespace {

constexpr int64_t kGreen = 0x008000;
constexpr int64_t kBlue = 0x0000FF;
constexpr int64_t kRed = 0xFF0000;
constexpr int64_t kGrey = 0x808080;
constexpr int kLastDraws = 100;

TStakeGraphSeries MakeSeries(std::string title, int64_t colour, bool points, bool marks) {
    TStakeGraphSeries s;
    s.Title = std::move(title);
    s.Color = colour;
    s.ShowPoints = points;
    s.ShowMarks = marks;
    return s;
}

void AddPoint(TGraphSeries& s, int x, double y) {
    // Each point's label is its x as text: the draw number or the match count.
    s.Points.push_back({static_cast<double>(x), y, std::to_string(x)});
}

// Money is stored as an integer scaled by MoneyScale.
double Money(TMoney raw) { return static_cast<double>(raw) / MoneyScale; }

// Comments are compared after conversion to the single-byte code page and FoldCp1251, so two
// spellings that fold alike select the same series.
std::string Folded(const std::string& utf8) { return FoldCp1251(Utf8ToCp1251(utf8)); }

// Reading the file, with the cause behind the file's own message.
template <typename Fn>
void ReadStakes(const TStakesFile& file, int64_t first, Fn&& fn) {
    try {
        file.ForEach(first, [&](int64_t, const TStakeRecord& r) {
            fn(r);
            return true;
        });
    } catch (const Error& e) {
        // The caught message is appended to MsgStakeRecordReadFailed, so both texts reach the
        // user.
        throw Error(MsgStakeRecordReadFailed + std::string(e.what()));
    }
}

}  // namespace

TStakeGraph StakesDrawsGraph(const TStakesFile& file) {
    // Per-draw sums in the order in which their draws first appear; the
    // index only finds the element of a draw.
    TProfitDrawArray draws;
    std::unordered_map<int32_t, size_t> index;
    if (file.HasStakes())
        ReadStakes(file, 0, [&](const TStakeRecord& r) {
            // Records with a negative draw, such as separator records, are skipped.
            if (r.Draw < 0) return;
            // emplace adds a draw only on its first appearance, storing its position in draws;
            // later stakes of the same draw add to that element.
            const auto [it, fresh] = index.emplace(r.Draw, draws.size());
            if (fresh)
                draws.push_back({r.Draw, r.Profit});
            else
                draws[it->second].Profit += r.Profit;
        });
    // Also reached when the file has no stakes, or only separators.
    if (draws.empty()) throw Error(MsgGraphNeedsDraws);

    TMoney total = 0;
    for (const TProfitDraw& d : draws) total += d.Profit;
    // Example: draws with profits 5, -3 and 1 average 1, and the running series gives 5, 2, 3.
    const double average = Money(total) / static_cast<double>(draws.size());
    TStakeGraph graph = {MakeSeries(SeriesDrawProfit, kGreen, true, true),
                         MakeSeries(SeriesAverage, kBlue, false, false),
                         MakeSeries(SeriesRunning, kRed, true, true)};
    TMoney running = 0;
    for (const TProfitDraw& d : draws) {
        running += d.Profit;
        AddPoint(graph[0], d.DrawNo, Money(d.Profit));
        AddPoint(graph[1], d.DrawNo, average);
        AddPoint(graph[2], d.DrawNo, Money(running));
    }
    return graph;
}

TStakeGraph StakesMatchesGraph(const TStakesFile& file, const std::vector<std::string>& names,
                               bool profits) {
    if (names.empty() || !file.HasStakes()) throw Error(MsgGraphNeedsDraws);
    int64_t start = 0;
    int found = 0;
    try {
        // Reading later starts from start, the position this search sets; fewer than two found
        // draws throw instead.
        found = file.SeekLastCheckedDraws(kLastDraws, start);
    } catch (const Error& e) {
        throw Error(MsgStakeFindFailed + std::string(e.what()));
    }
    if (found < 2) throw Error(MsgGraphNeedsDraws);

    std::vector<std::string> wanted;
    for (const std::string& n : names) wanted.push_back(Folded(n));
    TStakeGraph graph;
    std::unordered_map<std::string, size_t> seriesOf;
    ReadStakes(file, start, [&](const TStakeRecord& r) {
        // Unchecked stakes, stakes not on a real draw and stakes without a match count are left
        // out.
        if (!StakeIsChecked(r) || r.Draw <= 0 || r.Matches.Count < 0) return;
        const std::string comment = StakeComment(r);
        const std::string key = Folded(comment);
        if (std::find(wanted.begin(), wanted.end(), key) == wanted.end()) return;
        auto it = seriesOf.find(key);
        if (it == seriesOf.end()) {
            // One series is created per distinct folded comment, in the order the comments first
            // appear in the file, and is titled by the comment of its first stake.
            it = seriesOf.emplace(key, graph.size()).first;
            graph.push_back(MakeSeries(comment, -1, true, true));
        }
        AddPoint(graph[it->second], r.Draw,
                 profits ? Money(r.Profit) : static_cast<double>(r.Matches.Count));
    });
    return graph;
}

TStakeGraph RatingsMatchesGraph(const std::vector<TRatingRecord>& rows) {
    uint32_t most = 0;
    for (const TRatingRecord& r : rows) most = std::max(most, r.Stakes);
    // scale maps the count of all combinations onto the largest stake count, so the normal series
    // shares the scale of the ratings. With no rows, most is 0 and every normal point is 0.
    const double scale = static_cast<double>(most) / Binomial(MaxNumber, BallsInDraw);
    TStakeGraph graph;
    graph.push_back(MakeSeries(SeriesNormal, kGrey, true, false));
    // Point i is the number of combinations that match exactly i drawn numbers, C(BallsInDraw, i)
    // times C(MaxNumber - BallsInDraw, BallsInDraw - i), multiplied by scale.
    for (int i = 0; i <= BallsInDraw; ++i)
        AddPoint(graph[0], i,
                 static_cast<double>(Binomial(BallsInDraw, i)) *
                     Binomial(MaxNumber - BallsInDraw, BallsInDraw - i) * scale);
    for (const TRatingRecord& r : rows) {
        TStakeGraphSeries s = MakeSeries(RatingName(r), -1, true, false);
        // Each rating adds one series of its Hits for 0 through BallsInDraw matches.
        for (int i = 0; i <= BallsInDraw; ++i) AddPoint(s, i, r.Hits[i]);
        graph.push_back(std::move(s));
    }
    return graph;
}

}  // namespace tessara
